// textpos: where a byte of a decoded (UTF-8) text is, as every message of the plate readers names it. Lines end
// with CR LF, LF or CR; a character column counts a character of several bytes once.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel {

struct TextPosition {
  int Line = 1, Column = 1;  // both 1-based
};

inline bool IsLineEnd(char C) { return C == '\n' || C == '\r'; }
// A byte that continues a UTF-8 character (it starts no character of its own).
inline bool IsContinuation(char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }

// Bytes of the line end at Offset: 2 for CR LF, 1 for a lone CR or LF, 0 when there is none.
std::size_t LineEndLength(std::string_view Text, std::size_t Offset);

// Line and column of byte Offset, counted from the start of Text.
TextPosition PositionAt(std::string_view Text, std::size_t Offset);

// Column of byte Offset within its line (scanning back only to the line's start).
int ColumnAt(std::string_view Text, std::size_t Offset);

// The place just past a text given piece by piece (a CR LF cut between two pieces is one line end).
class TextCounter {
 public:
  void Advance(std::string_view Piece);
  TextPosition Position() const { return At; }

 private:
  TextPosition At;
  bool AfterCr = false;
};

// The line starting at Start, without its line end; Next is set to where the following line starts.
std::string_view LineAt(std::string_view Text, std::size_t Start, std::size_t& Next);

}  // namespace quorvel
