// decode: bytes to UTF-8 text, the one place where encodings are told apart. Plate files, reader exports and
// layouts are UTF-8 (with or without its byte order mark), GB18030 (what spreadsheet programs on Simplified-
// Chinese systems write), UTF-16 with its byte order mark (what they save as "Unicode text"), or any encoding
// iconv knows when it is named. What is no text at all (a workbook, UTF-16 without its mark) is named as such.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "plate/readerror.h"
#include "plate/textpos.h"

namespace quorvel {

// Auto: UTF-8 when every byte is, else GB18030 (a UTF-8 byte order mark makes it UTF-8 for certain).
enum class TextEncoding { Auto, Utf8, Gb18030 };

// The encoding a name gives, as the command line takes it: "auto", "utf-8" (or "utf8") and "gb18030" in any
// case as Encoding (Charset ""), any other name iconv knows ("latin1", "cp1252", "utf-16le") as Charset.
// False when iconv knows no such name.
bool EncodingByName(std::string_view Name, TextEncoding& Encoding, std::string& Charset);

// Whether Bytes start with a UTF-16 byte order mark (FF FE little-endian, FE FF big-endian).
bool HasUtf16Bom(std::string_view Bytes);

// Thrown by a TextDecoder for Auto at the first byte that is not UTF-8 (its place in the text so far): the
// input is to be decoded again from its start, as GB18030 (TextDecoder::Gb18030After).
struct NotUtf8 {
  TextPosition At;
};

// Bytes to UTF-8 piece by piece, so that an input of any size passes through a buffer of one piece.
//
// The first bytes decide: a zip archive (an xlsx workbook) or an Excel 97-2003 workbook is refused as no text;
// without a named charset, bytes that are UTF-16 without its byte order mark are refused as such; a UTF-16 byte
// order mark means UTF-16 whatever the encoding asked for, unless a charset is named. A leading byte order mark
// is dropped. A NUL character is refused wherever it is (no text holds one).
//
//   TextDecoder Decoder(TextEncoding::Auto, "", "run.csv");
//   std::string Text;
//   Decoder.Decode(Piece1, false, Text);
//   Decoder.Decode(Piece2, true, Text);  // the last piece
class TextDecoder {
 public:
  // Charset, when not empty, is an iconv name that wins over Encoding. File names the input in errors.
  TextDecoder(TextEncoding Encoding, std::string Charset, std::string File);
  // GB18030 for an input that Auto found not to be UTF-8: bytes that are no GB18030 either are reported at the
  // first byte that is not UTF-8, as "invalid UTF-8 (not GB18030 either)".
  static TextDecoder Gb18030After(const NotUtf8& Failure, std::string File);
  TextDecoder(TextDecoder&&) noexcept;
  TextDecoder& operator=(TextDecoder&&) noexcept;
  ~TextDecoder();

  // Appends the text of the next Bytes to Out; a character cut at the end of Bytes is completed by the next
  // call. Last: nothing follows. At the first byte that is not valid in the encoding, or a NUL character, the
  // text before it is appended and the fault kept: the next call (or Raise) throws it, PlateReadError at its
  // line and character column in the text, or NotUtf8 (Auto only). So a reader meets the faults of an input
  // in the order of its text, however it is cut into pieces.
  void Decode(std::string_view Bytes, bool Last, std::string& Out);
  // Whether a fault is kept; throws it.
  bool Failed() const;
  void Raise() const;

 private:
  struct State;
  std::unique_ptr<State> S;
};

// A whole input's bytes as UTF-8, as a TextDecoder gives them (Auto falling back to GB18030 from the start).
std::string DecodeText(std::string_view Bytes, TextEncoding Encoding, const std::string& File,
                       const std::string& Charset = {});

}  // namespace quorvel
