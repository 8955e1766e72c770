/*
 * Lays out the calculator's rows as a table of texts and joins such a table into clipboard text.
 * The first CalculatorTable computes the statistics columns when they apply and passes them to the
 * second, which builds captions and rows. CalcTableText works from the finished table alone.
 */
#include "assay/calctable.h"
#include "models/texts.h"

#include "assay/numtext.h"

namespace quorvel {

CalcTable CalculatorTable(const Workspace& W, const PanelInputs& Inputs, const std::string& InputCaption,
                          const std::string& ResultCaption, bool Stats) {
  if (!Stats || W.ViewState != 2) return CalculatorTable(W, InputCaption, ResultCaption, nullptr);
  const std::vector<CalcStatColumns> Columns = CalculatorStatsRows(W, Inputs);
  return CalculatorTable(W, InputCaption, ResultCaption, &Columns);
}

CalcTable CalculatorTable(const Workspace& W, const std::string& InputCaption, const std::string& ResultCaption,
                          const std::vector<CalcStatColumns>* Columns) {
  const bool XFromY = W.ViewState == 2;
  // Captions and cells follow the same two flags, so they stay aligned: 5 columns in state 2 with
  // statistics, 3 without, 2 in any other state.
  const bool Stats = Columns != nullptr && XFromY;
  CalcTable Table;
  Table.Captions.push_back(InputCaption);
  Table.Captions.push_back(ResultCaption);
  if (Stats) {
    Table.Captions.emplace_back(Tr("Calculator", PredictionIntervalCaption));
    Table.Captions.emplace_back(Tr("Calculator", FlagsCaption));
  }
  if (XFromY) Table.Captions.emplace_back(Tr("Calculator", DilutionCaption));
  Table.Rows.reserve(W.CalcRows.size());
  for (std::size_t I = 0; I < W.CalcRows.size(); ++I) {
    const CalcRow& Row = W.CalcRows[I];
    std::vector<std::string>& Texts = Table.Rows.emplace_back();
    Texts.push_back(Row.Input);
    Texts.push_back(Row.Result);
    if (Stats) {
      // A list shorter than CalcRows gives empty cells, which keeps the dilution under its own
      // caption.
      const bool Has = I < Columns->size();
      Texts.push_back(Has ? (*Columns)[I].Interval : std::string());
      Texts.push_back(Has ? (*Columns)[I].Flags : std::string());
    }
    if (XFromY) Texts.push_back(DilutionText(Row.Dilution));
  }
  return Table;
}

std::string CalcTableText(const CalcTable& Table) {
  auto Line = [](const std::vector<std::string>& Fields) {
    std::string Text;
    // The tab precedes every field but the first, so an empty field still holds its column.
    for (std::size_t I = 0; I < Fields.size(); ++I) (Text += I > 0 ? "\t" : "") += Fields[I];
    return Text + "\r\n";
  };
  // Without rows the text is just the caption line.
  std::string Text = Line(Table.Captions);
  for (const std::vector<std::string>& Row : Table.Rows) Text += Line(Row);
  return Text;
}

std::string DilutionText(double Dilution) { return FormatGeneral15(Dilution); }

}  // namespace quorvel
