// gridplates: readings and a layout combined into plates.
#include "models/texts.h"
#include "plate/gridplates.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "assay/numtext.h"
#include "plate/settings.h"

namespace quorvel {

namespace {

// A number's text as ±Digits × 10^Exponent, Digits without leading zeros ("" for 0).
struct Decimal {
  bool Negative = false;
  std::string Digits;
  // The power of ten of the last digit: 0.045 is "45" with -3, and 1.50 keeps its trailing zero as
  // "150" with -2, which lets a difference keep the decimals of its readings.
  int Exponent = 0;
};

// ParseNumber vets the text first, so the loop below can take its form as given and just collect
// digits, point and exponent. D must come in freshly made, since Digits is appended to and
// Negative is set only for a signed text. False sends DecimalDifference to its path through
// doubles.
bool ParseDecimal(std::string_view Text, Decimal& D) {
  Text = TrimControl(Text);
  double Check;
  if (!ParseNumber(Text, Check, ".")) return false;
  std::size_t I = 0;
  if (Text[I] == '+' || Text[I] == '-') D.Negative = Text[I++] == '-';
  int Fraction = 0;
  bool Point = false;
  for (; I < Text.size() && Text[I] != 'e' && Text[I] != 'E'; ++I) {
    if (Text[I] == '.') {
      Point = true;
      continue;
    }
    // Leading zeros stay out of Digits but still count as decimals after the point: in 0.045 the
    // zero behind the point makes Fraction 1, and the 4 and 5 take it to 3.
    if (D.Digits.empty() && Text[I] == '0') {
      Fraction += Point;
      continue;
    }
    D.Digits += Text[I];
    Fraction += Point;
  }
  int Exponent = 0;
  if (I < Text.size()) {
    // from_chars accepts a minus but no plus, so a plus after the e is stepped over.
    const std::string_view Rest = Text.substr(I + 1 + (Text[I + 1] == '+'));
    if (std::from_chars(Rest.data(), Rest.data() + Rest.size(), Exponent).ec != std::errc() || std::abs(Exponent) > 400)
      return false;
  }
  D.Exponent = Exponent - Fraction;
  return D.Digits.size() <= 17;
}

// Digits × 10^Shift as an integer below 10^18; false when it is not.
bool Scaled(const Decimal& D, int Shift, std::int64_t& Out) {
  // Shift must not be negative; DecimalDifference sees to that by scaling both numbers to the
  // smaller exponent. With at most 18 digits the loops below stay within 64 bits, and so does the
  // difference of two results, which is below 2 × 10^18.
  if (D.Digits.size() + static_cast<std::size_t>(Shift) > 18) return false;
  Out = 0;
  for (char C : D.Digits) Out = Out * 10 + (C - '0');
  for (int K = 0; K < Shift; ++K) Out *= 10;
  if (D.Negative) Out = -Out;
  return true;
}

// Writes Value × 10^Exponent as text. The sign is left off until the end, so that zeros and point
// are placed by counting digits alone.
std::string DecimalText(std::int64_t Value, int Exponent) {
  std::string Digits = std::to_string(Value < 0 ? -Value : Value);
  if (Exponent > 0) {
    // Up to 20 zeros are written out, so 12 with Exponent 3 becomes 12000; beyond that the
    // exponent itself is written, as in 5e25.
    if (Exponent <= 20) {
      Digits.append(static_cast<std::size_t>(Exponent), '0');
    } else {
      Digits += 'e';
      Digits += std::to_string(Exponent);
    }
  } else if (Exponent < 0) {
    const std::size_t Decimals = static_cast<std::size_t>(-Exponent);
    // Pads until a digit stands before the point: 5 with Exponent -3 needs three decimals, so
    // three zeros make it 0005 and the point then gives 0.005.
    if (Digits.size() <= Decimals) Digits.insert(0, Decimals + 1 - Digits.size(), '0');
    Digits.insert(Digits.size() - Decimals, ".");
  }
  if (Value < 0) Digits.insert(Digits.begin(), '-');
  return Digits;
}

// Lower case, blanks around dropped, inner runs of blanks as one.
std::string Folded(std::string_view Text) {
  std::string Out;
  for (char C : LowerAscii(TrimControl(Text))) {
    // Without the cast, bytes above 127 (UTF-8 text) would be negative where char is signed and
    // would count as blanks.
    const bool Blank = static_cast<unsigned char>(C) <= 32;
    if (Blank && (Out.empty() || Out.back() == ' ')) continue;
    Out += Blank ? ' ' : C;
  }
  return Out;
}

// Name must already be folded; only the block's own name and labels are folded here.
bool Labelled(const ReadingBlock& Block, const std::string& Name) {
  if (Folded(Block.Name) == Name) return true;
  for (const std::string& Label : Block.Labels)
    if (Folded(Label) == Name) return true;
  return false;
}

// The last entry for Key wins even when its value is empty, so a later empty setting cancels an
// earlier one. A missing key and an empty value both give "".
std::string LastSetting(const std::vector<std::pair<std::string, std::string>>& Settings, const std::string& Key) {
  std::string Value;
  for (const auto& [K, V] : Settings)
    if (K == Key) Value = V;
  return Value;
}

std::string NameList(const std::vector<ReadingBlock>& Blocks) {
  std::string Names;
  for (const ReadingBlock& Block : Blocks) Names += (Names.empty() ? "'" : ", '") + Block.Name + "'";
  return Names;
}

// Both pointers lead into the grid's Blocks, so the grid must outlive the list and its blocks must
// not be moved meanwhile.
struct PlateSource {
  const ReadingBlock* Block;
  const ReadingBlock* Reference;  // nullptr without one
};

// Splits the blocks into references and others, both in the grid's order, then gives each other
// block its reference. With a blank Reference every block becomes a source without one.
std::vector<PlateSource> PairReference(const GridFile& Grid, const std::string& Reference) {
  std::vector<PlateSource> Sources;
  if (TrimControl(Reference).empty()) {
    for (const ReadingBlock& Block : Grid.Blocks) Sources.push_back({&Block, nullptr});
    return Sources;
  }
  const std::string Name = Folded(Reference);
  std::vector<const ReadingBlock*> References;
  for (const ReadingBlock& Block : Grid.Blocks) {
    if (Labelled(Block, Name)) References.push_back(&Block);
    else Sources.push_back({&Block, nullptr});
  }
  const std::string Quoted = QuotedCell(Reference);
  if (References.empty())
    throw PlateReadError(Grid.Path, 0, 0, Args(Tr("PlateFile", "no block labelled %1 to subtract (the blocks: %2)"),
                                               {Quoted, NameList(Grid.Blocks)}));
  if (Sources.empty())
    throw PlateReadError(Grid.Path, 0, 0,
                         Args(Tr("PlateFile", "every block is labelled %1: none to subtract the reference from"), {Quoted}));
  // One reference serves all, and equal numbers pair up in order; two references for four other
  // blocks, say, are refused because nothing tells which belongs to which.
  if (References.size() != 1 && References.size() != Sources.size())
    throw PlateReadError(Grid.Path, 0, 0,
                         Args(Tr("PlateFile", "%1 reference blocks %2 for %3 other blocks: one reference serves every "
                                                 "block, or each block has its own, in order"),
                              {std::to_string(References.size()), Quoted, std::to_string(Sources.size())}));
  for (std::size_t I = 0; I < Sources.size(); ++I) {
    const ReadingBlock* R = References[References.size() == 1 ? 0 : I];
    // CombineGrid reads both blocks with the same well index, which names the same well in both
    // only when the shapes are equal.
    if (!(R->Shape == Sources[I].Block->Shape))
      ThrowAt(Grid.Origin, R->Line, R->Column,
              Args(Tr("PlateFile", "the reference block is a %1 plate, '%2' a %3 one"),
                   {ShapeName(R->Shape), Sources[I].Block->Name, ShapeName(Sources[I].Block->Shape)}));
    Sources[I].Reference = R;
  }
  return Sources;
}

// The reading less the reference's. A reading without a number stays as it is; a reference without one
// leaves the reading without one too (Empty, or the reference's mark), placed at the reference's cell.
WellReading Subtract(const GridFile& Grid, const WellReading& Reading, const WellReading& Reference,
                     const std::string& ReferenceName) {
  // The inner test returns a reading without a number untouched, whatever the reference holds.
  // What passes it has numbers on both sides, and what falls through to the end is a number whose
  // reference has none.
  if (Reading.State != ReadingState::Number || Reference.State == ReadingState::Number) {
    if (Reading.State != ReadingState::Number) return Reading;
    WellReading Out = Reading;
    Out.Value = 0;
    Out.Text = DecimalDifference(Reading.Text, Reference.Text);
    // Value is parsed back from the difference's text rather than subtracted separately, so the
    // number and the text that is kept beside it agree.
    if (Out.Text.empty() || !ParseNumber(Out.Text, Out.Value, "."))
      ThrowAt(Grid.Origin, Reading.Line, Reading.Column,
              Args(Tr("PlateFile", "the reading less the reference's is not a finite number: %1 - %2"),
                   {QuotedCell(Reading.Text), QuotedCell(Reference.Text)}));
    return Out;
  }
  // Copying the reference takes over its state, text, line and column, so that a later error or
  // note points at the cell that lacks the number.
  WellReading Out = Reference;
  Out.Reason = "in the reference block '" + ReferenceName + "': " + (Reference.State == ReadingState::Mark ? Reference.Reason : "no reading");
  return Out;
}

// "A9-A12, B9-B12, C3" for the wells, given in well order.
std::string WellRanges(const std::vector<std::pair<int, int>>& Wells) {
  std::string Out;
  for (std::size_t I = 0; I < Wells.size();) {
    std::size_t J = I;
    while (J + 1 < Wells.size() && Wells[J + 1].first == Wells[I].first && Wells[J + 1].second == Wells[J].second + 1) ++J;
    Out += (Out.empty() ? "" : ", ") + WellNameAt(Wells[I].first, Wells[I].second);
    if (J > I) {
      Out += '-';
      Out += WellNameAt(Wells[J].first, Wells[J].second);
    }
    I = J + 1;
  }
  return Out;
}

// Must pass before CombineGrid indexes wells by place. A layout in blocks carries its own shape,
// which has to equal the block's; one in long form has none, so each of its wells is checked
// against the block instead.
void CheckShape(const GridFile& Grid, const ReadingBlock& Block, const PlateLayout& Layout) {
  if (Layout.Shape.Rows > 0) {
    if (!(Layout.Shape == Block.Shape))
      ThrowAt(Grid.Origin, Block.Line, Block.Column,
              Args(Tr("PlateFile", "'%1' is a %2 plate, the layout %3 is for %4 wells"),
                   {Block.Name, ShapeName(Block.Shape), Layout.Origin.File, std::to_string(Layout.Shape.Wells())}));
    return;
  }
  // On a plate of 12 columns, a well A13 would get the index 0 × 12 + 12 = 12, which is B1's, and
  // the wrong reading would be taken without notice.
  for (const LayoutWell& W : Layout.Wells)
    if (W.Row >= Block.Shape.Rows || W.Column >= Block.Shape.Columns)
      ThrowAt(Layout.Origin, W.Line, W.CellColumn,
              Args(Tr("PlateFile", "well %1 is not on the %2 plate '%3' of %4"),
                   {WellNameAt(W.Row, W.Column), ShapeName(Block.Shape), Block.Name, Grid.Path}));
}

}  // namespace

std::string DecimalDifference(std::string_view A, std::string_view B) {
  Decimal X, Y;
  if (ParseDecimal(A, X) && ParseDecimal(B, Y)) {
    // Both numbers are brought to the finer decimal place: for 1.5 - 0.25 the exponents -1 and -2
    // give -2, the integers are 150 and 25, and their difference 125 is written as 1.25.
    const int Exponent = std::min(X.Exponent, Y.Exponent);
    std::int64_t MX, MY;
    if (Scaled(X, X.Exponent - Exponent, MX) && Scaled(Y, Y.Exponent - Exponent, MY)) {
      std::string Text = DecimalText(MX - MY, Exponent);
      double Check;
      return ParseNumber(Text, Check, ".") ? Text : std::string();
    }
  }
  // Reached when a text has too many digits, or when the two magnitudes lie too far apart for 18
  // digits, as with 1e30 - 1. The result is then rounded as doubles are.
  double VA, VB;
  if (!ParseNumber(A, VA, ".") || !ParseNumber(B, VB, ".")) return {};
  return ShortestNumberText(VA - VB);
}

// Picks the reference name (the argument, else the export's setting, else the layout's), pairs the
// blocks, and then builds one plate for each source block by going through its wells and looking
// each one up in the layout.
GridPlates CombineGrid(const GridFile& Grid, const PlateLayout& Layout, const std::string& Reference) {
  std::string ReferenceName = Reference;
  if (TrimControl(ReferenceName).empty()) ReferenceName = LastSetting(Grid.Settings, "reference");
  if (TrimControl(ReferenceName).empty()) ReferenceName = LastSetting(Layout.Settings, "reference");

  GridPlates Out;
  Out.File.Path = Grid.Path;
  Out.File.Settings = Layout.Settings;
  Out.File.Settings.insert(Out.File.Settings.end(), Grid.Settings.begin(), Grid.Settings.end());
  const std::vector<PlateSource> Sources = PairReference(Grid, ReferenceName);

  for (const PlateSource& Source : Sources) {
    const ReadingBlock& Block = *Source.Block;
    CheckShape(Grid, Block, Layout);
    // The layout's wells by place, row by row as the readings are stored, with nullptr for a well
    // the layout does not name. Going through the readings by index gives the plate's wells in
    // well order.
    std::vector<const LayoutWell*> Named(static_cast<std::size_t>(Block.Shape.Wells()), nullptr);
    for (const LayoutWell& W : Layout.Wells)
      Named[static_cast<std::size_t>(W.Row * Block.Shape.Columns + W.Column)] = &W;

    Plate P;
    P.Name = Block.Name;
    const std::string Where = Grid.Path + ": " + P.Name + ": ";
    std::vector<std::pair<int, int>> Unnamed;
    for (std::size_t I = 0; I < Block.Wells.size(); ++I) {
      const int Row = static_cast<int>(I) / Block.Shape.Columns, Column = static_cast<int>(I) % Block.Shape.Columns;
      const WellReading Reading = Source.Reference ? Subtract(Grid, Block.Wells[I], Source.Reference->Wells[I], Source.Reference->Name)
                                                   : Block.Wells[I];
      const LayoutWell* L = Named[I];
      if (L == nullptr) {
        // Looks at the block's own reading, not the difference, so a reading is listed even where
        // its reference has no number. Empty wells that the layout does not name need no note.
        if (Block.Wells[I].State != ReadingState::Empty) Unnamed.emplace_back(Row, Column);
        continue;
      }
      PlateWell W = *L;  // the layout's well as a plate file's, without its place in the layout
      // Where the reference lacked the number, this is the reference cell's line, as Subtract
      // returned that cell.
      W.Line = Reading.Line;
      W.Plate = P.Name;
      switch (Reading.State) {
        case ReadingState::Number:
          W.HasResponse = true;
          W.Response = Reading.Value;
          W.ResponseText = Reading.Text;
          break;
        case ReadingState::Mark:
          W.ResponseText = Reading.Text;
          // A well to predict is not marked excluded for want of a response, as it needs none.
          if (W.Kind != WellKind::Predict) W.Excluded = true;
          // L still holds the layout's own flag while W may just have been changed, so ":
          // excluded" is added only where the mark caused the exclusion.
          Out.Notes.push_back(Where + W.Well + ": no reading ('" + Reading.Text + "', " + Reading.Reason + ")" +
                              (W.Kind != WellKind::Predict && !L->Excluded ? ": excluded" : ""));
          break;
        case ReadingState::Empty:
          // An excluded well or one to predict passes here and is kept without a response; any
          // other stops the whole export.
          if (W.Kind != WellKind::Predict && !W.Excluded)
            ThrowAt(Grid.Origin, Reading.Line, Reading.Column,
                    Args(Tr("PlateFile", "no reading for the layout's %1 %2 ('%3'%4)"),
                         {WellKindWord(W.Kind), W.Well, P.Name, Reading.Reason.empty() ? "" : ", " + Reading.Reason}));
          break;
      }
      P.Wells.push_back(std::move(W));
    }
    if (!Unnamed.empty())
      Out.Notes.push_back(Where + std::to_string(Unnamed.size()) +
                          (Unnamed.size() == 1 ? " reading" : " readings") +
                          " the layout does not name, left out: " + WellRanges(Unnamed));
    Out.File.Plates.push_back(std::move(P));
  }
  return Out;
}

std::string ExportLayoutPath(const GridFile& Grid, const std::string& Name) {
  namespace fs = std::filesystem;
  const std::string Setting(TrimControl(LastSetting(Grid.Settings, "layout")));
  if (Setting.empty()) return {};
  const fs::path Relative(Setting);
  // On Windows a path such as C:plate.csv counts as relative and yet names a drive, hence the
  // second test.
  bool Inside = Relative.is_relative() && !Relative.has_root_name();
  // Any ".." part is refused, even in a path like a/../b that would end up inside the folder
  // again.
  for (const fs::path& Part : Relative) Inside = Inside && Part != "..";
  if (!Inside)
    throw PlateReadError(Name, 0, 0,
                         Args(Tr("PlateFile", "# layout: %1 must be a file in the export's folder or below it (a relative "
                                                 "path without '..')"),
                              {QuotedCell(Setting)}));
  // For an export runs/day1.csv and the setting layout.csv this gives runs/layout.csv; an export
  // named without a folder leaves the setting as it is.
  return (fs::path(Name).parent_path() / Relative).string();
}

// The grid is read before the layout because its settings may name the layout file. A path given
// in Options is used as it stands; the folder rule applies to the export's own setting.
GridPlates ReadExport(std::string_view Bytes, const std::string& Name, const ExportOptions& Options) {
  const GridFile Grid = ReadGrid(ReadCellTable(Bytes, Name, {Options.Sheet, Options.Encoding}));
  std::string LayoutPath = Options.Layout;
  if (LayoutPath.empty()) {
    LayoutPath = ExportLayoutPath(Grid, Name);
    if (LayoutPath.empty())
      throw PlateReadError(Name, 0, 0, Tr("PlateFile", "no layout: give the layout file, or name it in a line '# layout: FILE' "
                                                       "above the readings"));
  }
  // The sheet is left empty because Options.Sheet names a worksheet of the export, not of the
  // layout; the encoding is applied to both files.
  return CombineGrid(Grid, ReadLayoutFile(LayoutPath, {"", Options.Encoding}), Options.Reference);
}

// Path also serves as the name, so a layout setting is looked up beside the file.
GridPlates ReadExportFile(const std::string& Path, const ExportOptions& Options) {
  return ReadExport(ReadInputBytes(Path), Path, Options);
}

}  // namespace quorvel
