/*
 * Turns byte offsets into lines and columns, where a column counts characters and so skips
 * continuation bytes. CR, LF and CR LF each end one line. TextCounter reaches the same kind of
 * position piece by piece, carrying AfterCr from one call to the next.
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
    // The LF of the pair counts the line, so an offset between the two is still on the old line.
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
  // Offset must not exceed the text's size, as the bytes before it are read unchecked.
  std::size_t Start = Offset;
  while (Start > 0 && !IsLineEnd(Text[Start - 1])) --Start;
  int Column = 1;
  for (std::size_t I = Start; I < Offset; ++I)
    if (!IsContinuation(Text[I])) ++Column;
  return Column;
}

void TextCounter::Advance(std::string_view Piece) {
  if (Piece.empty()) return;
  // Counted without a branch per byte: every CR and every LF ends a line, but an LF right after a CR ends
  // the same one (also across pieces).
  const std::size_t N = Piece.size();
  const auto* B = reinterpret_cast<const unsigned char*>(Piece.data());
  int Ends = 0, Pairs = 0;
  for (std::size_t I = 0; I < N; ++I) Ends += (B[I] == '\n') + (B[I] == '\r');
  for (std::size_t I = 1; I < N; ++I) Pairs += (B[I - 1] == '\r') & (B[I] == '\n');
  // "a\r" then "\nb" adds one line, then 1 - 1 = 0, and the column ends at 2.
  if (AfterCr && B[0] == '\n') ++Pairs;
  std::size_t Start = 0;  // of the characters on the last line
  if (Ends > 0) {
    At.Line += Ends - Pairs;
    At.Column = 1;
    Start = N;
    while (!IsLineEnd(Piece[Start - 1])) --Start;
  }
  int Characters = 0;
  for (std::size_t I = Start; I < N; ++I) Characters += (B[I] & 0xC0) != 0x80;
  At.Column += Characters;
  AfterCr = B[N - 1] == '\r';
}

std::string_view LineAt(std::string_view Text, std::size_t Start, std::size_t& Next) {
  std::size_t End = Start;
  while (End < Text.size() && !IsLineEnd(Text[End])) ++End;
  // Without a line end Next is the text's size; "a\r\nb" from 0 gives "a" and Next 3.
  Next = End + LineEndLength(Text, End);
  return Text.substr(Start, End - Start);
}

}  // namespace quorvel
