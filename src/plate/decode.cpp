#include "plate/decode.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "plate/textpos.h"

namespace quorvel {

namespace {

// Offset of the first byte that is not part of valid UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF), or npos.
std::size_t InvalidUtf8At(std::string_view T) {
  const auto Byte = [&](std::size_t I) { return I < T.size() ? static_cast<unsigned char>(T[I]) : 0u; };
  std::size_t I = 0;
  while (I < T.size()) {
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

bool StartsWithBom(std::string_view T) { return T.substr(0, 3) == "\xEF\xBB\xBF"; }

[[noreturn]] void ThrowAt(const std::string& File, std::string_view Text, std::size_t Offset,
                          const std::string& Message) {
  const TextPosition P = PositionAt(Text, Offset);
  throw PlateReadError(File, P.Line, P.Column, Message);
}

std::string FromGb18030(std::string_view Bytes, const std::string& File, const char* Message) {
  iconv_t Cd = iconv_open("UTF-8", "GB18030");
  if (Cd == reinterpret_cast<iconv_t>(-1))
    throw PlateReadError(File, 0, 0, std::string("cannot decode GB18030: ") + std::strerror(errno));
  std::string Out(Bytes.size() + Bytes.size() / 2 + 16, '\0');
  // iconv does not write through its input pointer; the cast only meets its C signature.
  char* In = const_cast<char*>(Bytes.data());
  std::size_t InLeft = Bytes.size();
  std::size_t Used = 0;
  while (InLeft > 0) {
    char* OutPtr = Out.data() + Used;
    std::size_t OutLeft = Out.size() - Used;
    const std::size_t Result = iconv(Cd, &In, &InLeft, &OutPtr, &OutLeft);
    const int Error = errno;
    Used = static_cast<std::size_t>(OutPtr - Out.data());
    if (Result != static_cast<std::size_t>(-1)) break;
    if (Error == E2BIG) {
      Out.resize(Out.size() * 2);
      continue;
    }
    iconv_close(Cd);
    Out.resize(Used);
    ThrowAt(File, Out, Used, Message);
  }
  iconv_close(Cd);
  Out.resize(Used);
  if (StartsWithBom(Out)) Out.erase(0, 3);
  return Out;
}

}  // namespace

std::string DecodeText(std::string_view Bytes, TextEncoding Encoding, const std::string& File) {
  if (Encoding == TextEncoding::Gb18030) return FromGb18030(Bytes, File, "invalid GB18030");
  const bool Bom = StartsWithBom(Bytes);
  const std::string_view Text = Bom ? Bytes.substr(3) : Bytes;
  const std::size_t Bad = InvalidUtf8At(Text);
  if (Bad == std::string_view::npos) return std::string(Text);
  // A BOM says UTF-8 for certain: a bad byte then is a fault, not another encoding.
  if (Encoding == TextEncoding::Utf8 || Bom) ThrowAt(File, Text, Bad, "invalid UTF-8");
  try {
    return FromGb18030(Bytes, File, "invalid GB18030");
  } catch (const PlateReadError&) {
    ThrowAt(File, Text, Bad, "invalid UTF-8 (not GB18030 either)");
  }
}

}  // namespace quorvel
