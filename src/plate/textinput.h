// textinput: an input's bytes and its text, piece by piece, and again from the start, so that a plate file of
// any size is read through a buffer of one piece. A regular file is read where it is; any other file (a pipe)
// and a stream are kept in memory while they are small and spooled to an unnamed temporary file beyond that.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "plate/decode.h"

namespace quorvel {

class ByteInput {
 public:
  static constexpr std::size_t PieceBytes = std::size_t{1} << 20;

  // The file at Path. Throws PlateReadError naming Path when it cannot be opened or read, or is a folder.
  static ByteInput OfFile(const std::string& Path);
  // Everything In holds (read once, to its end). Throws PlateReadError naming Name when it cannot be read or
  // the temporary file cannot be written.
  static ByteInput OfStream(std::istream& In, const std::string& Name);
  // Bytes in memory, which must outlive the input, read Piece bytes at a time.
  static ByteInput OfBytes(std::string_view Bytes, std::size_t Piece = PieceBytes);

  ByteInput(ByteInput&&) noexcept;
  ByteInput& operator=(ByteInput&&) noexcept;
  ~ByteInput();

  // The next bytes, at most a piece; empty at the end. Valid until the next call.
  std::string_view Read();
  // Back to the first byte. Throws PlateReadError when a file changed since it was opened.
  void Rewind();

 private:
  struct State;
  explicit ByteInput(std::unique_ptr<State> S);
  std::unique_ptr<State> S;
};

// The text of a ByteInput, decoded piece by piece (decode.h).
class TextInput {
 public:
  // Charset, when not empty, is an iconv name that wins over Encoding. Name names the input in messages.
  TextInput(ByteInput Bytes, TextEncoding Encoding, std::string Charset, std::string Name);

  const std::string& Name() const { return InputName; }
  // Appends the next piece of text to Out; false when the input is used up. Throws PlateReadError (bytes that
  // are no text in the encoding), NotUtf8 (Auto: see FallBackToGb18030).
  bool More(std::string& Out);
  // Back to the start, with the encoding found so far.
  void Rewind();
  // After NotUtf8 from More: back to the start, reading GB18030 from now on. Whoever read text before
  // starts again with it.
  void FallBackToGb18030(const NotUtf8& Failure);
  // Where the input was found not to be UTF-8 when it is read as GB18030 for that reason.
  bool ReadAsGb18030() const { return FellBack; }
  TextPosition NotUtf8At() const { return Failure; }

 private:
  ByteInput Bytes;
  TextEncoding Encoding;
  std::string Charset, InputName;
  TextDecoder Decoder;
  bool Done = false, FellBack = false;
  TextPosition Failure;
};

// Runs Pass over In, and once more from the start as GB18030 when In proves not to be UTF-8 on the way.
template <typename Pass>
void WithGb18030Fallback(TextInput& In, Pass&& Run) {
  try {
    Run();
  } catch (const NotUtf8& Failure) {
    In.FallBackToGb18030(Failure);
    Run();
  }
}

}  // namespace quorvel
