#include "plate/decode.h"
#include "models/texts.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>

namespace quorvel {

namespace {

const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

// Offset of the first byte that is not part of valid UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF), or npos.
std::size_t InvalidUtf8At(std::string_view T) {
  const auto Byte = [&](std::size_t I) { return I < T.size() ? static_cast<unsigned char>(T[I]) : 0u; };
  std::size_t I = 0;
  while (I < T.size()) {
    // Plain ASCII eight bytes at a time.
    std::uint64_t Eight = 0;
    if (I + 8 <= T.size() && (std::memcpy(&Eight, T.data() + I, 8), (Eight & 0x8080808080808080u) == 0)) {
      I += 8;
      continue;
    }
    const unsigned B = Byte(I);
    if (B < 0x80) {
      ++I;
      continue;
    }
    unsigned Lo = 0x80, Hi = 0xBF;
    int Length;
    if (B >= 0xC2 && B <= 0xDF) {
      Length = 2;
    } else if (B >= 0xE0 && B <= 0xEF) {
      Length = 3;
      if (B == 0xE0) Lo = 0xA0;
      if (B == 0xED) Hi = 0x9F;
    } else if (B >= 0xF0 && B <= 0xF4) {
      Length = 4;
      if (B == 0xF0) Lo = 0x90;
      if (B == 0xF4) Hi = 0x8F;
    } else {
      return I;
    }
    const unsigned Second = Byte(I + 1);
    if (Second < Lo || Second > Hi) return I;
    for (int K = 2; K < Length; ++K)
      if (Byte(I + K) < 0x80 || Byte(I + K) > 0xBF) return I;
    I += Length;
  }
  return std::string_view::npos;
}

// The bytes a UTF-8 character starting with Lead takes (1 for a byte that starts none: validation refuses it).
std::size_t Utf8Length(unsigned char Lead) { return Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC0 ? 2 : 1; }

// The bytes at the end of T of a character that the next piece completes (0 when T ends with a whole one).
std::size_t CutCharacter(std::string_view T) {
  for (std::size_t K = 1; K <= 3 && K <= T.size(); ++K) {
    const char C = T[T.size() - K];
    if (IsContinuation(C)) continue;
    return Utf8Length(static_cast<unsigned char>(C)) > K ? K : 0;
  }
  return 0;
}

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// Bytes that are UTF-16 without its byte order mark: every second byte 0 (the high byte of ASCII), the others
// not, over the first bytes.
bool LooksLikeUtf16WithoutBom(std::string_view Head) {
  const std::size_t Pairs = std::min<std::size_t>(Head.size(), 512) / 2;
  if (Pairs < 4) return false;
  std::size_t ZeroFirst = 0, ZeroSecond = 0;
  for (std::size_t I = 0; I < Pairs; ++I) {
    ZeroFirst += Head[2 * I] == '\0';
    ZeroSecond += Head[2 * I + 1] == '\0';
  }
  return (ZeroFirst == 0 && 2 * ZeroSecond >= Pairs) || (ZeroSecond == 0 && 2 * ZeroFirst >= Pairs);
}

// What the first bytes show the input is when it is no text: "" when it may be one.
std::string NoTextReason(std::string_view Head, bool CharsetNamed) {
  if (Head.substr(0, 4) == std::string_view("PK\x03\x04", 4) || Head.substr(0, 4) == std::string_view("PK\x05\x06", 4))
    return Tr("PlateFile", "a zip archive (an xlsx workbook?), not a CSV or TSV text: save the sheet as CSV, or as Unicode text");
  if (Head.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
    return Tr("PlateFile", "an Excel 97-2003 workbook (or another compound document), not a CSV or TSV text: save the sheet as CSV");
  if (!CharsetNamed && !HasUtf16Bom(Head) && LooksLikeUtf16WithoutBom(Head))
    return Tr("PlateFile", "UTF-16 text without its byte order mark: save it as UTF-8, or as Unicode text (UTF-16 with its mark)");
  return {};
}

}  // namespace

bool HasUtf16Bom(std::string_view Bytes) {
  return Bytes.substr(0, 2) == "\xFF\xFE" || Bytes.substr(0, 2) == "\xFE\xFF";
}

bool EncodingByName(std::string_view Name, TextEncoding& Encoding, std::string& Charset) {
  std::string Lower(Name);
  for (char& C : Lower)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  Charset.clear();
  if (Lower == "auto") {
    Encoding = TextEncoding::Auto;
  } else if (Lower == "utf-8" || Lower == "utf8") {
    Encoding = TextEncoding::Utf8;
  } else if (Lower == "gb18030") {
    Encoding = TextEncoding::Gb18030;
  } else {
    if (Name.empty()) return false;
    const iconv_t Cd = iconv_open("UTF-8", std::string(Name).c_str());
    if (Cd == NoConverter) return false;
    iconv_close(Cd);
    Encoding = TextEncoding::Auto;
    Charset = Name;
  }
  return true;
}

struct TextDecoder::State {
  TextEncoding Encoding;
  std::string Charset, File;
  enum class Mode { Undecided, Utf8, Utf8OrNot, Iconv } How = Mode::Undecided;
  iconv_t Cd = NoConverter;
  std::string Name;  // the iconv encoding, for messages
  bool Utf16 = false;
  std::string Head;     // the first bytes, until they decide
  std::string Pending;  // a character cut at the end of the last piece
  bool Started = false;  // some text has been given out (a byte order mark is dropped only before)
  TextCounter Counter;
  bool AfterUtf8 = false;  // GB18030 because the bytes were not UTF-8
  TextPosition Utf8Failure;
  std::exception_ptr Fault;  // raised at the next call

  ~State() {
    if (Cd != NoConverter) iconv_close(Cd);
  }

  [[noreturn]] void Fail(TextPosition At, const std::string& Message) const {
    throw PlateReadError(File, At.Line, At.Column, Message);
  }

  void Open(const std::string& From, std::string Shown) {
    Cd = iconv_open("UTF-8", From.c_str());
    if (Cd == NoConverter) throw PlateReadError(File, 0, 0, "cannot decode " + Shown + ": " + std::strerror(errno));
    Name = std::move(Shown);
    How = Mode::Iconv;
  }

  // Decides from the first bytes; returns how many of them (a byte order mark) are no text.
  std::size_t Decide(std::string_view First) {
    if (const std::string Reason = NoTextReason(First, !Charset.empty()); !Reason.empty())
      throw PlateReadError(File, 0, 0, Reason);
    if (!Charset.empty()) {
      Open(Charset, Charset);
      return 0;
    }
    if (HasUtf16Bom(First)) {
      Utf16 = true;
      Open(First.substr(0, 2) == "\xFE\xFF" ? "UTF-16BE" : "UTF-16LE", "UTF-16");
      return 2;
    }
    if (Encoding == TextEncoding::Gb18030) {
      Open("GB18030", "GB18030");
      return 0;
    }
    const bool Bom = First.substr(0, 3) == Utf8Bom;
    // A byte order mark says UTF-8 for certain: a bad byte then is a fault, not another encoding.
    How = Encoding == TextEncoding::Utf8 || Bom ? Mode::Utf8 : Mode::Utf8OrNot;
    return Bom ? 3 : 0;
  }

  // Text is given out: a NUL character refused, the place counted on.
  void Emit(std::string& Out, std::size_t From) {
    if (!Started && Out.size() - From >= 3 && std::string_view(Out).substr(From, 3) == Utf8Bom) Out.erase(From, 3);
    Started = Started || Out.size() > From;
    const std::string_view Added = std::string_view(Out).substr(From);
    const std::size_t Nul = Added.find('\0');
    if (Nul != std::string_view::npos) {
      Counter.Advance(Added.substr(0, Nul));
      Out.resize(From + Nul);
      Fail(Counter.Position(),
           "a NUL character: UTF-16 text without its byte order mark? Save it as UTF-8 or as Unicode text");
    }
    Counter.Advance(Added);
  }

  // At the first byte that is not UTF-8, the text before it given out.
  [[noreturn]] void BadUtf8() {
    if (How == Mode::Utf8OrNot) throw NotUtf8{Counter.Position()};
    Fail(Counter.Position(), Tr("PlateFile", "invalid UTF-8"));
  }

  void Utf8(std::string_view Bytes, bool Last, std::string& Out) {
    if (!Pending.empty()) {
      const std::size_t Missing = Utf8Length(static_cast<unsigned char>(Pending[0])) - Pending.size();
      const std::size_t Take = std::min(Missing, Bytes.size());
      Pending.append(Bytes.substr(0, Take));
      Bytes.remove_prefix(Take);
      if (Take < Missing && !Last) return;
      if (InvalidUtf8At(Pending) != std::string_view::npos) BadUtf8();
      const std::size_t From = Out.size();
      Out += Pending;
      Pending.clear();
      Emit(Out, From);
    }
    const std::size_t Cut = Last ? 0 : CutCharacter(Bytes);
    const std::string_view Whole = Bytes.substr(0, Bytes.size() - Cut);
    const std::size_t Bad = InvalidUtf8At(Whole);
    const std::size_t From = Out.size();
    Out.append(Whole.substr(0, Bad));
    Emit(Out, From);
    if (Bad != std::string_view::npos) BadUtf8();
    Pending.assign(Bytes.substr(Whole.size()));
  }

  std::string IconvMessage(int Error) const {
    if (Utf16) return Error == EINVAL ? "UTF-16 text ends inside a character" : "invalid UTF-16";
    return "invalid " + Name;
  }

  void Convert(std::string_view Bytes, bool Last, std::string& Out) {
    std::string Joined;
    if (!Pending.empty()) {
      Joined = Pending;
      Joined.append(Bytes);
      Bytes = Joined;
    }
    // iconv does not write through its input pointer; the cast only meets its C signature.
    char* In = const_cast<char*>(Bytes.data());
    std::size_t InLeft = Bytes.size();
    const std::size_t From = Out.size();
    std::size_t Used = From;
    // A byte gives at most 4 bytes of UTF-8 in the encodings met here; more room is made when it does not.
    Out.resize(From + InLeft * 2 + 16);
    // The last piece also writes the converter's final state.
    bool Flushed = !Last;
    while (InLeft > 0 || !Flushed) {
      const bool Flush = InLeft == 0;
      char* OutPtr = Out.data() + Used;
      std::size_t OutLeft = Out.size() - Used;
      const std::size_t Result =
          Flush ? iconv(Cd, nullptr, nullptr, &OutPtr, &OutLeft) : iconv(Cd, &In, &InLeft, &OutPtr, &OutLeft);
      const int Error = errno;
      Used = static_cast<std::size_t>(OutPtr - Out.data());
      if (Result != static_cast<std::size_t>(-1)) {
        Flushed = Flushed || Flush;
        continue;
      }
      if (Error == E2BIG) {
        Out.resize(Out.size() + InLeft * 4 + 16);
        continue;
      }
      if (Error == EINVAL && !Last) break;  // a character cut at the end of the piece: the next completes it
      Out.resize(Used);
      Emit(Out, From);
      if (AfterUtf8) Fail(Utf8Failure, Tr("PlateFile", "invalid UTF-8 (not GB18030 either)"));
      Fail(Counter.Position(), IconvMessage(Error));
    }
    Out.resize(Used);
    std::string Rest(In, InLeft);
    Pending = std::move(Rest);
    Emit(Out, From);
  }
};

TextDecoder::TextDecoder(TextEncoding Encoding, std::string Charset, std::string File) : S(std::make_unique<State>()) {
  S->Encoding = Encoding;
  S->Charset = std::move(Charset);
  S->File = std::move(File);
}

TextDecoder TextDecoder::Gb18030After(const NotUtf8& Failure, std::string File) {
  TextDecoder D(TextEncoding::Gb18030, {}, std::move(File));
  D.S->Open("GB18030", "GB18030");
  D.S->AfterUtf8 = true;
  D.S->Utf8Failure = Failure.At;
  return D;
}

TextDecoder::TextDecoder(TextDecoder&&) noexcept = default;
TextDecoder& TextDecoder::operator=(TextDecoder&&) noexcept = default;
TextDecoder::~TextDecoder() = default;

void TextDecoder::Decode(std::string_view Bytes, bool Last, std::string& Out) {
  State& D = *S;
  Raise();
  std::string First;
  // A fault is raised once the text before it has been taken: an input read piece by piece meets its faults
  // in the order of the text, whatever the pieces.
  try {
    if (D.How == State::Mode::Undecided) {
      // Eight bytes tell a workbook from a text; a few hundred tell UTF-16 without its mark.
      D.Head.append(Bytes);
      if (D.Head.size() < 512 && !Last) return;
      First = std::move(D.Head);
      D.Head.clear();
      Bytes = First;
      Bytes.remove_prefix(D.Decide(First));
    }
    if (D.How == State::Mode::Iconv) {
      D.Convert(Bytes, Last, Out);
    } else {
      D.Utf8(Bytes, Last, Out);
    }
  } catch (const PlateReadError&) {
    D.Fault = std::current_exception();
  } catch (const NotUtf8&) {
    D.Fault = std::current_exception();
  }
}

bool TextDecoder::Failed() const { return S->Fault != nullptr; }

void TextDecoder::Raise() const {
  if (S->Fault) std::rethrow_exception(S->Fault);
}

std::string DecodeText(std::string_view Bytes, TextEncoding Encoding, const std::string& File,
                       const std::string& Charset) {
  std::string Out;
  try {
    TextDecoder Decoder(Encoding, Charset, File);
    Decoder.Decode(Bytes, true, Out);
    Decoder.Raise();
  } catch (const NotUtf8& Failure) {
    Out.clear();
    TextDecoder Decoder = TextDecoder::Gb18030After(Failure, File);
    Decoder.Decode(Bytes, true, Out);
    Decoder.Raise();
  }
  return Out;
}

}  // namespace quorvel
