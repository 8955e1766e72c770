// layout: reading both forms of a plate layout.
#include "models/texts.h"
#include "plate/layout.h"

#include <algorithm>
#include <array>
#include <map>

#include "assay/numtext.h"
#include "plate/settings.h"

namespace quorvel {

namespace {

// Quoted in the messages about a block's corner cell; it has to be kept in step by hand with what
// IsVariable lets through.
constexpr const char* VariableList = "kind, sample, dose, dilution, exclude, assigned, block, row or column";

// Every column of a plate file but the plate, the well and the response.
bool IsVariable(PlateColumn Column) {
  return Column != PlateColumn::Plate && Column != PlateColumn::Well && Column != PlateColumn::Response;
}

// Sizes the arrays that are indexed by PlateColumn, counting Column as the last value; one added
// behind it would index past their end.
constexpr std::size_t ColumnCount = static_cast<std::size_t>(PlateColumn::Column) + 1;

// Quotes make no difference here: a quoted cell holding nothing but blanks is blank too.
bool IsBlank(const TableCell& Cell) { return TrimControl(Cell.Text).empty(); }

// One well's cells, variable by variable, before they are read.
struct WellCells {
  // Pointers into the table's cells, nullptr for a variable that was not given, so the table must
  // outlive them.
  std::array<const TableCell*, ColumnCount> Of{};
  // The cell that stands for the well in messages: its first filled cell in block form, its name's
  // cell in long form.
  const TableCell* Place = nullptr;
  const TableCell*& operator[](PlateColumn C) { return Of[static_cast<std::size_t>(C)]; }
};

// Any other filled cell excludes the well, so a remark such as "pipetting error" works as a yes.
// Blank cells do not get this far, as Keep drops them.
bool SaysNo(const TableCell& Cell) {
  const std::string Text = LowerAscii(TrimControl(Cell.Text));
  return Text == "false" || Text == "no" || Text == "0" || Text == "否";
}

double NumberOf(const TableOrigin& Origin, const TableCell& Cell) {
  double Value = 0;
  if (!ParseNumber(Cell.Text, Value, ".")) ThrowAt(Origin, Cell, Args(Tr("PlateFile", "not a number: %1"), {QuotedCell(Cell.Text)}));
  return Value;
}

// A name as the plate files keep it: what was quoted, blanks included; a bare cell trimmed.
std::string NameOf(const TableCell* Cell) {
  if (!Cell) return {};
  return Cell->Quoted ? Cell->Text : std::string(TrimControl(Cell->Text));
}

LayoutWell ReadWell(const TableOrigin& Origin, WellCells& Cells, int Row, int Column) {
  LayoutWell W;
  W.Row = Row;
  W.Column = Column;
  W.Well = WellNameAt(Row, Column);
  W.Line = Cells.Place->Line;
  W.CellColumn = Cells.Place->Column;
  W.Sample = NameOf(Cells[PlateColumn::Sample]);
  W.Block = NameOf(Cells[PlateColumn::Block]);
  W.RowName = NameOf(Cells[PlateColumn::Row]);
  W.ColumnName = NameOf(Cells[PlateColumn::Column]);
  if (const TableCell* C = Cells[PlateColumn::Assigned]) {
    W.HasAssigned = true;
    W.Assigned = NumberOf(Origin, *C);
    W.AssignedText = TrimControl(C->Text);
    // Written as a negation so that a NaN, which compares false with everything, would be refused
    // as well.
    if (!(W.Assigned > 0))
      ThrowAt(Origin, *C, Args(Tr("PlateFile", "assigned potency not above 0: %1"), {QuotedCell(C->Text)}));
  }
  if (const TableCell* C = Cells[PlateColumn::Dose]) {
    W.HasDose = true;
    W.Dose = NumberOf(Origin, *C);
    W.DoseText = TrimControl(C->Text);
  }
  if (const TableCell* C = Cells[PlateColumn::Dilution]) {
    W.Dilution = NumberOf(Origin, *C);
    if (!(W.Dilution > 0)) ThrowAt(Origin, *C, Args(Tr("PlateFile", "dilution not above 0: %1"), {QuotedCell(C->Text)}));
  }
  if (const TableCell* C = Cells[PlateColumn::Exclude]) W.Excluded = !SaysNo(*C);
  // Comes after the dose because a standard or a well to predict is refused without one, which
  // HasDose has to tell by now.
  if (const TableCell* C = Cells[PlateColumn::Kind]) {
    if (!WellKindByName(C->Text, W.Kind)) ThrowAt(Origin, *C, Args(Tr("PlateFile", "unknown kind %1"), {QuotedCell(C->Text)}));
    if ((W.Kind == WellKind::Standard || W.Kind == WellKind::Predict) && !W.HasDose)
      ThrowAt(Origin, *C, Args(Tr("PlateFile", "%1 without a dose"), {std::string(WellKindWord(W.Kind)) + " " + WellNameAt(Row, Column)}));
  } else {
    // Without a kind the dose decides: a well with a dose is a standard, one without is an
    // unknown.
    W.Kind = W.HasDose ? WellKind::Standard : WellKind::Unknown;
  }
  return W;
}

// Blank cells are passed over, so a variable counts as given only where something is written.
// Place keeps the first filled cell and is not moved by later ones.
void Keep(WellCells& Cells, PlateColumn Variable, const TableCell& Cell) {
  if (IsBlank(Cell)) return;
  Cells[Variable] = &Cell;
  if (Cells.Place == nullptr) Cells.Place = &Cell;
}

// Lays the blocks, one for each variable, over each other well by well and then reads every well
// that got a cell. Scan must hold at least one block, whose shape becomes the layout's; its
// settings are moved out.
PlateLayout ReadBlocks(const CellTable& Table, BlockScan& Scan) {
  PlateLayout Layout;
  Layout.Origin = Table.Origin;
  Layout.Settings = std::move(Scan.Settings);
  Layout.Shape = Scan.Blocks.front().Shape;
  const auto Outside = [&](const TableCell& Line) {
    ThrowAt(Table.Origin, Line, Args(Tr("PlateFile", "text outside the layout's blocks: %1"), {QuotedCell(Line.Text)}));
  };
  std::vector<WellCells> Wells(static_cast<std::size_t>(Layout.Shape.Wells()));
  std::array<bool, ColumnCount> Seen{};
  for (const WellBlock& Block : Scan.Blocks) {
    // A label line above a block has no meaning in a layout, so it is an error like text after the
    // last block.
    if (!Block.Labels.empty()) Outside(Block.Labels.front());
    const TableCell& Corner = Block.Corner;
    PlateColumn Variable;
    if (IsBlank(Corner))
      ThrowAt(Table.Origin, Corner,
              Args(Tr("PlateFile", "a layout block without its variable's name (%1) in its top-left cell"), {VariableList}));
    if (!PlateColumnByName(Corner.Text, Variable) || !IsVariable(Variable))
      ThrowAt(Table.Origin, Corner, Args(Tr("PlateFile", "%1 is no layout variable (%2)"), {QuotedCell(Corner.Text), VariableList}));
    // A second block of the same variable would overwrite the first one's cells in Keep.
    if (Seen[static_cast<std::size_t>(Variable)])
      ThrowAt(Table.Origin, Corner, Args(Tr("PlateFile", "a second '%1' block"), {PlateColumnName(Variable)}));
    Seen[static_cast<std::size_t>(Variable)] = true;
    // Needed before the cells are taken over, since the same index means the same well only in
    // blocks of one shape.
    if (!(Block.Shape == Layout.Shape))
      ThrowAt(Table.Origin, Corner,
              Args(Tr("PlateFile", "a %1 block in a %2 layout"), {ShapeName(Block.Shape), ShapeName(Layout.Shape)}));
    // On 12 columns B3 has the index 1 × 12 + 2 = 14 in each block, so its kind and its dose meet
    // in Wells[14].
    for (std::size_t I = 0; I < Block.Cells.size(); ++I) Keep(Wells[I], Variable, Block.Cells[I]);
  }
  if (!Scan.Trailing.empty()) Outside(Scan.Trailing.front());
  for (std::size_t I = 0; I < Wells.size(); ++I) {
    // A well that is blank in every block is not part of the layout; its reading, if there is one,
    // ends up in CombineGrid's notes.
    if (Wells[I].Place == nullptr) continue;
    const int Row = static_cast<int>(I) / Layout.Shape.Columns, Column = static_cast<int>(I) % Layout.Shape.Columns;
    Layout.Wells.push_back(ReadWell(Table.Origin, Wells[I], Row, Column));
  }
  return Layout;
}

// Reads a header of column names and then one well per row. Layout.Shape is not set, which is how
// CheckShape later knows to test the wells one by one.
PlateLayout ReadLongForm(const CellTable& Table) {
  PlateLayout Layout;
  Layout.Origin = Table.Origin;
  std::size_t I = 0;
  // Settings are taken from the comment rows above the header; the first row that is no comment is
  // the header.
  for (; I < Table.Rows.size() && IsCommentRow(Table.Rows[I]); ++I) {
    std::pair<std::string, std::string> Setting;
    if (RowSetting(Table, Table.Rows[I], Setting)) Layout.Settings.push_back(std::move(Setting));
  }
  const auto NoLayout = [&] {
    throw PlateReadError(Table.Origin.File, 0, 0,
                         Tr("PlateFile", "no layout: neither blocks of the plate's shape (a variable's name, then the column "
                                         "numbers 1, 2, 3, ...; below, the rows A, B, C, ...) nor a header with a 'well' column"));
  };
  if (I == Table.Rows.size()) NoLayout();
  const TableRow& Header = Table.Rows[I];
  std::vector<PlateColumn> Columns;
  bool HasWell = false;
  // Blank cells at the header's end are cut off, as a sheet may have them; a blank one between
  // names is an error.
  std::size_t Width = Header.Cells.size();
  while (Width > 0 && IsBlank(Header.Cells[Width - 1])) --Width;
  for (std::size_t K = 0; K < Width; ++K) {
    const TableCell& Cell = Header.Cells[K];
    PlateColumn Column;
    if (!PlateColumnByName(Cell.Text, Column)) {
      // A first line that names no column at all is not a header of this form.
      bool AnyKnown = false;
      // Column serves as scratch here, which does no harm because both ways out of this branch
      // throw.
      for (const TableCell& Other : Header.Cells) AnyKnown = AnyKnown || PlateColumnByName(Other.Text, Column);
      if (!AnyKnown) NoLayout();
      ThrowAt(Table.Origin, Cell, IsBlank(Cell) ? Tr("PlateFile", "empty column name")
                                                 : Args(Tr("PlateFile", "unknown column %1"), {QuotedCell(Cell.Text)}));
    }
    if (Column == PlateColumn::Response || Column == PlateColumn::Plate)
      ThrowAt(Table.Origin, Cell,
              Args(Tr("PlateFile", "a layout has no '%1' column: the responses come from the reader's file, one layout "
                                   "serves every plate"),
                   {PlateColumnName(Column)}));
    if (std::find(Columns.begin(), Columns.end(), Column) != Columns.end())
      ThrowAt(Table.Origin, Cell, Args(Tr("PlateFile", "duplicate column '%1'"), {PlateColumnName(Column)}));
    HasWell = HasWell || Column == PlateColumn::Well;
    Columns.push_back(Column);
  }
  if (!HasWell) ThrowAt(Table.Origin, Header.Cells.front(), "no 'well' column");

  // Keyed by the parsed row and column rather than the text, with the first cell kept so that a
  // repeated well can be reported together with it.
  std::map<std::pair<int, int>, const TableCell*> Named;
  for (++I; I < Table.Rows.size(); ++I) {
    const TableRow& Row = Table.Rows[I];
    WellCells Cells;
    const TableCell* WellCell = nullptr;
    for (std::size_t K = 0; K < Row.Cells.size(); ++K) {
      const TableCell& Cell = Row.Cells[K];
      // Blank cells beyond the header are tolerated, filled ones have no variable to go to. A row
      // shorter than the header just leaves its last variables unset.
      if (K >= Columns.size()) {
        if (!IsBlank(Cell)) ThrowAt(Table.Origin, Cell, Tr("PlateFile", "more cells than columns"));
        continue;
      }
      if (Columns[K] == PlateColumn::Well) WellCell = &Cell;
      else Keep(Cells, Columns[K], Cell);
    }
    if (WellCell == nullptr || IsBlank(*WellCell)) {
      const TableCell& At = WellCell ? *WellCell : Row.Cells.front();
      ThrowAt(Table.Origin, At, Tr("PlateFile", "a layout row without its well"));
    }
    int R = 0, C = 0;
    if (!ParseWellName(WellCell->Text, R, C)) ThrowAt(Table.Origin, *WellCell, Args(Tr("PlateFile", "not a well's name: %1"), {QuotedCell(WellCell->Text)}));
    // try_emplace leaves an existing entry alone, so It still leads to the first mention when New
    // is false.
    const auto [It, New] = Named.try_emplace({R, C}, WellCell);
    if (!New) {
      const TableCell& First = *It->second;
      const std::string Where = Table.Origin.FromSheet ? SheetCellPlace(Table.Origin.Sheet, First.Line, First.Column)
                                                       : Args(Tr("PlateFile", "line %1"), {std::to_string(First.Line)});
      ThrowAt(Table.Origin, *WellCell, Args(Tr("PlateFile", "well %1 named twice (first at %2)"), {WellNameAt(R, C), Where}));
    }
    // Replaces the place Keep chose, and sets it for a row that holds nothing but the well's name,
    // which ReadWell could not handle otherwise.
    Cells.Place = WellCell;
    Layout.Wells.push_back(ReadWell(Table.Origin, Cells, R, C));
  }
  // Puts the wells in the order ReadBlocks yields, row by row, whatever the order of the file's
  // lines.
  std::sort(Layout.Wells.begin(), Layout.Wells.end(), [](const LayoutWell& A, const LayoutWell& B) {
    return A.Row != B.Row ? A.Row < B.Row : A.Column < B.Column;
  });
  return Layout;
}

}  // namespace

// Blocks are looked for first, and the long form is tried only when there are none, so its error
// message speaks of both forms.
PlateLayout ReadLayout(const CellTable& Table) {
  BlockScan Scan = FindWellBlocks(Table);
  PlateLayout Layout = Scan.Blocks.empty() ? ReadLongForm(Table) : ReadBlocks(Table, Scan);
  // Reached by blocks whose cells are all blank, or by a header without rows below it.
  if (Layout.Wells.empty()) throw PlateReadError(Table.Origin.File, 0, 0, Tr("PlateFile", "the layout names no well"));
  return Layout;
}

PlateLayout ReadLayoutFile(const std::string& Path, const TableOptions& Options) {
  return ReadLayout(ReadCellTable(ReadInputBytes(Path), Path, Options));
}

}  // namespace quorvel
