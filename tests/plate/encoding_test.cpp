/*
 * Checks how GB18030 and UTF-8 bytes are turned into UTF-8 text, both by DecodeText alone and by
 * ReadPlateText on whole plate files. Good input is written as UTF-8 and converted with
 * testing::Encode, then read back and compared with the original. Bad input is spelled out byte by
 * byte with the encoding to read it in, and must raise a PlateReadError whose line, column and
 * message all match.
 */
#include <gtest/gtest.h>

#include <string>

#include "plate/plate.h"
#include "support/encode.h"

namespace quorvel {
namespace {

// UTF-8 to GB18030 through glibc, independently of the reader's direction.
std::string ToGb18030(const std::string& Utf8) { return testing::Encode(Utf8, "GB18030"); }

TEST(Gb18030, KnownBytes) {
  // From the GB18030 code table: 中 is D6 D0.
  EXPECT_EQ(ToGb18030("中"), "\xD6\xD0");
  EXPECT_EQ(DecodeText("\xD6\xD0", TextEncoding::Gb18030, "f"), "中");
  // D6 opens a two-byte UTF-8 sequence but D0 cannot continue one, so Auto has to settle on
  // GB18030.
  EXPECT_EQ(DecodeText("\xD6\xD0", TextEncoding::Auto, "f"), "中");
}

const std::string Utf8File =
    "# y-title: 吸光度\n"
    "样品名,类型,浓度,反应值\n"
    "样品一,标准,1,0.5\n"
    "é😀,样品,,0.7\n";

TEST(Gb18030, FileReadsLikeItsUtf8Original) {
  const std::string Gb = ToGb18030(Utf8File);
  // If the conversion handed its input back, the loop would pass without reading any GB18030.
  ASSERT_NE(Gb, Utf8File);
  for (TextEncoding E : {TextEncoding::Auto, TextEncoding::Gb18030}) {
    const PlateFile F = ReadPlateText(Gb, "gb.csv", E);
    ASSERT_EQ(F.Settings.size(), 1u);
    EXPECT_EQ(F.Settings[0].second, "吸光度");
    const std::vector<PlateWell>& W = F.Plates.at(0).Wells;
    ASSERT_EQ(W.size(), 2u);
    EXPECT_EQ(W[0].Sample, "样品一");
    EXPECT_EQ(W[0].Kind, WellKind::Standard);
    EXPECT_EQ(W[1].Sample, "é😀");
    EXPECT_EQ(W[1].Kind, WellKind::Unknown);
    EXPECT_EQ(W[1].Line, 4);
  }
}

TEST(Gb18030, Utf8StaysUtf8AndTheBomGoes) {
  EXPECT_EQ(DecodeText(Utf8File, TextEncoding::Auto, "f"), Utf8File);
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF" + Utf8File, TextEncoding::Utf8, "f"), Utf8File);
  // The GB18030 byte order mark decodes to U+FEFF and is dropped too.
  EXPECT_EQ(DecodeText(ToGb18030("\xEF\xBB\xBF" "中"), TextEncoding::Gb18030, "f"), "中");
}

// Column counts characters, as in the reader's errors: after one 中 of three bytes the next bad
// byte is at column 2.
struct BadBytes {
  std::string Bytes;
  TextEncoding Encoding;
  int Line, Column;
  const char* Message;
};
class InvalidBytes : public ::testing::TestWithParam<BadBytes> {};

TEST_P(InvalidBytes, AreAnErrorWithAPosition) {
  const BadBytes& C = GetParam();
  try {
    ReadPlateText(C.Bytes, "bad.csv", C.Encoding);
    FAIL() << "accepted";
  } catch (const PlateReadError& E) {
    EXPECT_EQ(E.Line, C.Line);
    EXPECT_EQ(E.Column, C.Column);
    EXPECT_EQ(E.Message, C.Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidBytes,
    ::testing::Values(
        // GB18030 bytes forced as UTF-8: D6 is a lead byte without its continuation.
        BadBytes{"response\r\n1\r\n\xD6\xD0\n", TextEncoding::Utf8, 3, 1, "invalid UTF-8"},
        BadBytes{"response\n中\xC0\x80", TextEncoding::Utf8, 2, 2, "invalid UTF-8"},  // overlong
        BadBytes{"\xED\xA0\x80", TextEncoding::Utf8, 1, 1, "invalid UTF-8"},          // surrogate
        BadBytes{"a\xF4\x90\x80\x80", TextEncoding::Utf8, 1, 2, "invalid UTF-8"},     // above U+10FFFF
        BadBytes{"response\n\xE4\xB8", TextEncoding::Utf8, 2, 1, "invalid UTF-8"},    // cut short
        BadBytes{"response\n\xD6\xD0\x80\n", TextEncoding::Gb18030, 2, 2, "invalid GB18030"},
        BadBytes{"response\n\xFF\n", TextEncoding::Gb18030, 2, 1, "invalid GB18030"},
        BadBytes{"response\r\n\x81", TextEncoding::Gb18030, 2, 1, "invalid GB18030"},  // cut short
        BadBytes{"response\n\xFF\n", TextEncoding::Auto, 2, 1, "invalid UTF-8 (not GB18030 either)"}));

}  // namespace
}  // namespace quorvel
