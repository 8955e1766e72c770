// A plate file given in pieces of a few bytes (cutting records, quoted line breaks, CR LF pairs and the bytes
// of a character) reads as the same file given whole: the same plates and settings, or the same error at
// the same place.
#include <gtest/gtest.h>

#include <string>

#include "plate/platescan.h"
#include "support/sameplates.h"

namespace quorvel {
namespace {

std::string Outcome(const std::string& Bytes, std::size_t Piece, PlateFile& Out) {
  try {
    TextInput In(ByteInput::OfBytes(Bytes, Piece), TextEncoding::Auto, {}, "p.csv");
    Out = CollectPlates(In);
  } catch (const PlateReadError& E) {
    return E.Text();
  }
  return "read";
}

class InPieces : public ::testing::TestWithParam<std::string> {};

TEST_P(InPieces, ReadsAsWhole) {
  PlateFile Whole;
  const std::string Expected = Outcome(GetParam(), ByteInput::PieceBytes, Whole);
  for (std::size_t Piece = 1; Piece <= 9; ++Piece) {
    SCOPED_TRACE("pieces of " + std::to_string(Piece));
    PlateFile Cut;
    ASSERT_EQ(Outcome(GetParam(), Piece, Cut), Expected);
    EXPECT_EQ(Cut.Settings, Whole.Settings);
    ASSERT_EQ(Cut.SettingPlaces.size(), Whole.SettingPlaces.size());
    for (std::size_t I = 0; I < Cut.SettingPlaces.size(); ++I) {
      EXPECT_EQ(Cut.SettingPlaces[I].Line, Whole.SettingPlaces[I].Line);
      EXPECT_EQ(Cut.SettingPlaces[I].ValueColumn, Whole.SettingPlaces[I].ValueColumn);
    }
    testing::ExpectSamePlates(Cut.Plates, Whole.Plates, false);
    for (std::size_t P = 0; P < Cut.Plates.size(); ++P)
      for (std::size_t W = 0; W < Cut.Plates[P].Wells.size(); ++W)
        EXPECT_EQ(Cut.Plates[P].Wells[W].Line, Whole.Plates[P].Wells[W].Line);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, InPieces,
    ::testing::Values(
        std::string("\xEF\xBB\xBF# model: 4pl\r\n# x-title: 剂量 (ng/mL),,\r\nplate,well,sample,dose,response\r\n"
                    "P,A1,\"两行\r\n的\"\"名\"\"\",1,0.5\r\nP,A2,é😀,2,0.7\r\n\r\nQ,A1,,3,0.9\r"),
        std::string("sample;response\r\r\n\"a;b\";1\r\"c\"\"\";2\r"), std::string("x\ty\r\n1\t2\r\n\r\n3\t4"),
        // GB18030, found on the way (the text before is read again).
        std::string("sample,response\nab,1\n\xD6\xD0\xCE\xC4,2\n"),
        std::string("\xFF\xFE" "r\0e\0s\0p\0o\0n\0s\0e\0\n\0" "1\0\r\0\n\0-\0" "2\0", 28),
        // Faults: at the same place however the text is cut.
        std::string("sample,response\n\"a\n\nb,1\n"), std::string("dose,response\r\n1,2\r\n3,x\r\n"),
        std::string("response\n1\n\xE4\xB8\xAD\xFF"), std::string("plate,well,response\nP,A1,1\nQ,A1,2\nP,a01,3\n"),
        std::string("well,dose,response\nA1,1,2\nA2;2;3\n"), std::string("\xEF\xBB\xBF\r\n  \r\n"),
        // A fault of the text before a byte that is no UTF-8 (nor GB18030) is met first.
        std::string("plate,well\nP2,A1,0.04,3\x83\x33\xFF\n"), std::string("response\n1\n2\n\xFF\n")));

}  // namespace
}  // namespace quorvel
