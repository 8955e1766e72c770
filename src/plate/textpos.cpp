/*
 * Turns byte offsets of a UTF-8 text into lines and character columns by scanning the text itself,
 * while TextCounter, fed piece by piece, carries the same count from call to call.
 */
#include "plate/textpos.h"

namespace quorvel {

std::size_t LineEndLength(std::string_view Text, std::size_t Offset) {
  if (Offset >= Text.size() || !IsLineEnd(Text[Offset])) return 0;
  return Text[Offset] == '\r' && Offset + 1 < Text.size() && Text[Offset + 1] == '\n' ? 2 : 1;
}

TextPosition PositionAt(std::string_view Text, std::size_t Offset) {
  TextPosition P;
  std::size_t LineStart = 0;
  for (std::size_t I = 0; I < Offset && I < Text.size(); ++I) {
    if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') continue;
    if (IsLineEnd(Text[I])) {
      ++P.Line;
      LineStart = I + 1;
    }
  }
  for (std::size_t I = LineStart; I < Offset && I < Text.size(); ++I)
    if (!IsContinuation(Text[I])) ++P.Column;
  return P;
}

int ColumnAt(std::string_view Text, std::size_t Offset) {
  std::size_t Start = Offset;
  while (Start > 0 && !IsLineEnd(Text[Start - 1])) --Start;
  int Column = 1;
  for (std::size_t I = Start; I < Offset; ++I)
    if (!IsContinuation(Text[I])) ++Column;
  return Column;
}

void TextCounter::Advance(std::string_view Piece) {
  for (const char C : Piece) {
    // The CR has already counted this line, perhaps at the end of the piece before, so its LF adds
    // nothing.
    if (C == '\n' && AfterCr) {
      AfterCr = false;
    } else if (IsLineEnd(C)) {
      ++At.Line;
      At.Column = 1;
      AfterCr = C == '\r';
    } else {
      AfterCr = false;
      if (!IsContinuation(C)) ++At.Column;
    }
  }
}

std::string_view LineAt(std::string_view Text, std::size_t Start, std::size_t& Next) {
  std::size_t End = Start;
  while (End < Text.size() && !IsLineEnd(Text[End])) ++End;
  Next = End + LineEndLength(Text, End);
  return Text.substr(Start, End - Start);
}

}  // namespace quorvel
