#include "assay/calctable.h"

#include "assay/calcstats.h"
#include "assay/numtext.h"

namespace quorvel {

CalcTable CalculatorTable(const Workspace& W, const PanelInputs& Inputs, const std::string& InputCaption,
                          const std::string& ResultCaption, bool Stats) {
  const bool XFromY = W.ViewState == 2;
  Stats = Stats && XFromY;
  CalcTable Table;
  Table.Captions.push_back(InputCaption);
  Table.Captions.push_back(ResultCaption);
  if (Stats) {
    Table.Captions.emplace_back(PredictionIntervalCaption);
    Table.Captions.emplace_back(FlagsCaption);
  }
  if (XFromY) Table.Captions.emplace_back(DilutionCaption);
  const std::vector<CalcStatColumns> Columns = Stats ? CalculatorStatsRows(W, Inputs) : std::vector<CalcStatColumns>{};
  Table.Rows.reserve(W.CalcRows.size());
  for (std::size_t I = 0; I < W.CalcRows.size(); ++I) {
    const CalcRow& Row = W.CalcRows[I];
    std::vector<std::string>& Texts = Table.Rows.emplace_back();
    Texts.push_back(Row.Input);
    Texts.push_back(Row.Result);
    if (Stats) {
      Texts.push_back(Columns[I].Interval);
      Texts.push_back(Columns[I].Flags);
    }
    if (XFromY) Texts.push_back(DilutionText(Row.Dilution));
  }
  return Table;
}

std::string CalcTableText(const CalcTable& Table) {
  auto Line = [](const std::vector<std::string>& Fields) {
    std::string Text;
    for (std::size_t I = 0; I < Fields.size(); ++I) (Text += I > 0 ? "\t" : "") += Fields[I];
    return Text + "\r\n";
  };
  std::string Text = Line(Table.Captions);
  for (const std::vector<std::string>& Row : Table.Rows) Text += Line(Row);
  return Text;
}

std::string DilutionText(double Dilution) { return FormatGeneral15(Dilution); }

}  // namespace quorvel
