// The streaming JSON writer against nlohmann::json's dump(2) (the layout the tool wrote before it streamed):
// the same bytes for the same document, numbers that read back exactly and are never longer than nlohmann's.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tool/jsonwriter.h"

namespace quorvel {
namespace {

std::string Dumped(const nlohmann::json& J) { return J.dump(2, ' ', false, nlohmann::json::error_handler_t::replace); }

std::string Number(double Value) {
  std::string Out;
  AppendJsonNumber(Out, Value);
  return Out;
}

TEST(JsonNumber, AsNlohmannWritesIt) {
  for (const double V : {0.0, -0.0, 1.0, -1.0, 2.5, 0.1, 0.3, 0.30000000000000004, 1e-5, 0.0001, 0.001234, 1.5e20,
                         1e15, 1e16, 123456789012345.0, 1234567890123456.0, 9007199254740993.0, -3.25e-7, 100.0,
                         1e21, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.04882812, 52.763081346519364}) {
    SCOPED_TRACE(V);
    EXPECT_EQ(Number(V), nlohmann::json(V).dump());
  }
  for (const double V : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()})
    EXPECT_EQ(Number(V), "null");
}

TEST(JsonNumber, ReadsBackExactlyAndIsNoLongerThanNlohmanns) {
  std::mt19937_64 Random(20261217);
  std::uniform_int_distribution<std::uint64_t> Bits;
  for (int K = 0; K < 100000; ++K) {
    double V;
    const std::uint64_t B = Bits(Random);
    std::memcpy(&V, &B, sizeof V);
    if (!std::isfinite(V)) continue;
    const std::string Text = Number(V);
    double Back = 0;
    const auto Read = std::from_chars(Text.data(), Text.data() + Text.size(), Back);
    ASSERT_EQ(Read.ec, std::errc()) << Text;
    ASSERT_EQ(Read.ptr, Text.data() + Text.size()) << Text;
    ASSERT_EQ(std::memcmp(&Back, &V, sizeof V), 0) << Text;
    ASSERT_LE(Text.size(), nlohmann::json(V).dump().size()) << Text;
  }
}

TEST(JsonWriter, TheSameBytesAsNlohmannsDump) {
  // Control characters, quotes, a backslash, Chinese, and invalid UTF-8 (a lone continuation byte, a truncated
  // sequence, an overlong form, a surrogate) that both replace by U+FFFD.
  // Longer texts too: escapes and UTF-8 past the first eight bytes, and one longer than the writer's buffer.
  const std::vector<std::string> Texts{"", "plain", "q\"uo\\te", "\b\f\n\r\t\x01\x1f", "板号 P1", "\x80x",
                                       "ab\xE6\x9D", "\xC0\xAF", "\xED\xA0\x80z", "\xF4\x90\x80\x80",
                                       "a plain text, then \"quoted\", a \\ and a\ttab\r\n板号 P1 and \x7f\x80 at the end",
                                       std::string(3000, 'x') + "\"\n" + std::string(3000, 'y') + "\xE6\x9D"};
  nlohmann::json Expected;
  Expected["program"] = "quorvel-fit";
  Expected["empty_object"] = nlohmann::json::object();
  Expected["empty_array"] = nlohmann::json::array();
  Expected["texts"] = Texts;
  Expected["nested"] = {{"n", 16}, {"negative", -3}, {"values", {0.5, nullptr, 2.0}}, {"flag", true}};
  Expected["rows"] = {{1.0, 2.0}, nlohmann::json::array()};
  Expected["none"] = nullptr;

  std::string Out;
  JsonWriter J(Out);
  // nlohmann's objects are sorted by key; written here in that order.
  J.BeginObject();
  J.Key("empty_array").BeginArray().EndArray();
  J.Key("empty_object").BeginObject().EndObject();
  J.Key("nested").BeginObject();
  J.Key("flag").Bool(true);
  J.Key("n").Int(16);
  J.Key("negative").Int(-3);
  J.Key("values").BeginArray().Number(0.5).Null().Number(2.0).EndArray();
  J.EndObject();
  J.Key("none").TextOrNull("");
  J.Key("program").String("quorvel-fit");
  J.Key("rows").BeginArray();
  J.BeginArray().Number(1.0).Number(2.0).EndArray();
  J.BeginArray().EndArray();
  J.EndArray();
  J.Key("texts").BeginArray();
  for (const std::string& T : Texts) J.String(T);
  J.EndArray();
  J.EndObject();
  EXPECT_EQ(Out, Dumped(Expected));
}

}  // namespace
}  // namespace quorvel
