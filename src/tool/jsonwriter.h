// jsonwriter: JSON text appended to a string as it is made, without a document in memory. The layout is
// nlohmann::json's dump(2): two blanks per level, one member or element per line, "key": value, empty
// containers as [] and {}. Numbers in their shortest round-trip form (std::to_chars) with nlohmann's notation
// (2.0, 0.0001, 1e-05, 1.5e+20); a number that is not finite is null. Strings are UTF-8; control characters
// are escaped, invalid UTF-8 becomes U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class JsonWriter {
 public:
  // Appends to Out; Depth is the level of the first value (its members are indented one level deeper). The
  // text is gathered in the writer and reaches Out when the outermost container closes, when the gathered text
  // fills the writer's buffer, at Flush() and when the writer ends: write to Out only through the writer while
  // it is open.
  explicit JsonWriter(std::string& Out, int Depth = 0) : Out(Out), Depth(Depth) {}
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;
  ~JsonWriter() { Flush(); }

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The next member's name (written as it is: plain ASCII without quotes or backslashes); its value follows.
  JsonWriter& Key(std::string_view Name);

  JsonWriter& Null();
  JsonWriter& Bool(bool Value);
  JsonWriter& Int(std::int64_t Value);
  JsonWriter& Number(double Value);
  JsonWriter& String(std::string_view Value);
  // A string, or null when empty.
  JsonWriter& TextOrNull(std::string_view Value);
  // The text gathered so far into Out.
  void Flush();

 private:
  static constexpr std::size_t Capacity = 8192;
  // Room for N more bytes in the buffer (N at most Capacity); where they go.
  char* Room(std::size_t N) {
    if (Used + N > Capacity) Flush();
    return Buffer + Used;
  }
  void Put(std::string_view Text);
  void BeforeValue();
  void Open(char Bracket);   // a container
  void Close(char Bracket);  // the innermost container

  // Numbers this writer wrote, by their bits, with their text (a plate's levels and wells repeat their doses,
  // responses and recoveries): in a table per thread whose entries belong to the writer that made them.
  struct KnownNumber {
    std::uint64_t Bits = 0;
    std::uint64_t Writer = 0;  // 0: no writer's
    unsigned char Length = 0;
    char Text[31];
  };
  static constexpr std::size_t KnownNumbers = 2048;
  static KnownNumber& KnownEntry(std::uint64_t Bits);
  static std::uint64_t NextWriter();
  const std::uint64_t Id = NextWriter();

  std::string& Out;
  int Depth;
  std::vector<unsigned char> Empty;  // per open container: nothing written in it yet
  bool AfterKey = false;
  std::size_t Used = 0;
  char Buffer[Capacity];
};

// A double as nlohmann::json writes it, from its shortest round-trip digits ("null" when not finite).
void AppendJsonNumber(std::string& Out, double Value);
// A string's contents (without the quotes), escaped.
void AppendJsonEscaped(std::string& Out, std::string_view Value);

}  // namespace quorvel
