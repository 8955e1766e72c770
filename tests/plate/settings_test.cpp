// Plate settings: the names, one setting line applied (the file's and the command line's alike), the lines
// the window writes, the blank wells' mean.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plate/settings.h"

namespace quorvel {
namespace {

// Checks the names and setting lines that steer a plate's fit, from text to settings and back.
// ApplySetting is the hub: it changes the settings object it is given and returns an empty string,
// or returns a message and leaves the compared fields alone, so a test applies a line first and
// reads the fields afterwards. The same object is then written out as lines by PanelSettingLines,
// or turned into panel inputs by PanelFor and read back by SettingsFromPanel. The last suite
// parses small CSV texts and averages their blank wells, the figure a blank background needs.
TEST(Names, TransformsByCode) {
  // The position in this array is the code itself ("log10" is 2, "reciprocal" 6), so reordering it
  // changes what is tested.
  const char* Names[] = {"none", "log2", "log10", "square", "sqrt", "exp", "reciprocal"};
  for (int I = 0; I < 7; ++I) {
    EXPECT_EQ(TransformByName(Names[I]), I);
    EXPECT_STREQ(TransformName(I), Names[I]);
    // The code written as digits is read as a name too; the settings below use this with
    // y-transform "6".
    EXPECT_EQ(TransformByName(std::to_string(I)), I);
  }
  EXPECT_EQ(TransformByName("LOG10"), 2);
  // "7" is one past the last code; "log" begins two valid names but matches neither, as only whole
  // names count.
  for (const char* Bad : {"", "7", "log", "ln", "sqr"}) EXPECT_EQ(TransformByName(Bad), -1) << Bad;
  // An out-of-range code gives an empty string and not a null pointer, which EXPECT_STREQ would
  // tell apart.
  EXPECT_STREQ(TransformName(7), "");
}

TEST(Names, WellKindsReadByKeyWordAndChineseWrittenByKey) {
  struct Case {
    WellKind Kind;
    const char *Key, *Word, *Chinese;
  };
  for (const Case& C : {Case{WellKind::Standard, "std", "standard", "标准"}, Case{WellKind::Unknown, "unk", "unknown", "样品"},
                        Case{WellKind::Blank, "blank", "blank", "空白"}, Case{WellKind::Predict, "predict", "predict", "预测"}}) {
    EXPECT_STREQ(WellKindKey(C.Kind), C.Key);
    EXPECT_STREQ(WellKindWord(C.Kind), C.Word);
    for (const std::string& Name : {std::string(C.Key), " " + std::string(C.Word) + " ", std::string(C.Chinese)}) {
      // Starts from a kind other than the expected one, so a call that returns true without
      // writing Kind fails the next check.
      WellKind Kind = C.Kind == WellKind::Blank ? WellKind::Standard : WellKind::Blank;
      EXPECT_TRUE(WellKindByName(Name, Kind)) << Name;
      EXPECT_EQ(Kind, C.Kind) << Name;
    }
  }
  WellKind Kind = WellKind::Predict;
  EXPECT_TRUE(WellKindByName("STANDARD", Kind));
  EXPECT_EQ(Kind, WellKind::Standard);
  // "stds" is a key with one letter too many and "标" the first half of "标准": neither a longer nor
  // a shorter text matches.
  for (const char* Bad : {"", "stds", "sample", "标"}) EXPECT_FALSE(WellKindByName(Bad, Kind)) << Bad;
}

TEST(Names, EnginesAndWeights) {
  EXPECT_STREQ(EngineName(FitEngine::Precise), "precise");
  EXPECT_STREQ(EngineName(FitEngine::Window), "window");
  EXPECT_STREQ(WeightsName(WeightRule::None), "none");
  EXPECT_STREQ(WeightsName(WeightRule::InverseY), "1/y");
  EXPECT_STREQ(WeightsName(WeightRule::InverseY2), "1/y2");
}

TEST(ApplySetting, DefaultsAreTheFourParameterLogisticAndTheWindowsPanel) {
  const PlateSettings S;
  EXPECT_EQ(S.ModelItem, 5);  // "Logistic曲线拟合2 (四参数)" in the window's list
  EXPECT_TRUE(S.ConstTerm);
  EXPECT_FALSE(S.GeneralForm);
  EXPECT_EQ(S.XTitle, "X 值");
  EXPECT_EQ(S.YTitle, "Y 值");
  EXPECT_EQ(S.BackgroundKind, PlateSettings::Background::None);
  EXPECT_EQ(S.Engine, FitEngine::Precise);
  EXPECT_EQ(S.Weights, WeightRule::None);
}

TEST(ApplySetting, AcceptedValues) {
  PlateSettings S;
  // All lines go into one object, each with its own key, so none overwrites another. They mix case
  // and padding on purpose. "operator" is no known setting, yet it is accepted here with an empty
  // message.
  for (const auto& [Key, Value] : SettingLines{{"model", " Logit-Log "}, {"const-term", "否"}, {"general", "ON"},
                                               {"x-transform", "Log10"}, {"y-transform", "6"},
                                               {"background", " -2.5E-3 "}, {"x-title", "  剂量, ng/mL "},
                                               {"y-title", "OD"}, {"engine", "Window"}, {"weights", "1/Y^2"},
                                               {"operator", "王"}})
    EXPECT_EQ(ApplySetting(S, Key, Value), "") << Key;
  EXPECT_EQ(S.ModelItem, 3);
  EXPECT_FALSE(S.ConstTerm);
  EXPECT_TRUE(S.GeneralForm);
  EXPECT_EQ(S.XTransform, 2);
  EXPECT_EQ(S.YTransform, 6);
  EXPECT_EQ(S.BackgroundKind, PlateSettings::Background::Value);
  EXPECT_EQ(S.BackgroundValue, -2.5e-3);
  // The text is kept beside the number, trimmed but with its capital E, so that a save can repeat
  // what was typed.
  EXPECT_EQ(S.BackgroundText, "-2.5E-3");
  EXPECT_EQ(S.XTitle, "剂量, ng/mL");
  EXPECT_EQ(S.YTitle, "OD");
  EXPECT_EQ(S.Engine, FitEngine::Window);
  EXPECT_EQ(S.Weights, WeightRule::InverseY2);
  // Still the same object, now holding a number: each new background line must replace the kind
  // left by the one before.
  EXPECT_EQ(ApplySetting(S, "background", "BLANK"), "");
  EXPECT_EQ(S.BackgroundKind, PlateSettings::Background::Blank);
  // An empty value means the same as "none" and is no error.
  EXPECT_EQ(ApplySetting(S, "background", ""), "");
  EXPECT_EQ(S.BackgroundKind, PlateSettings::Background::None);
}

// Why is the whole message, compared exactly; it quotes the value without its padding, as " 6pl "
// becomes '6pl'.
struct RefusedCase {
  const char *Key, *Value, *Why;
};

class ApplySettingRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ApplySettingRefuses, SayingWhyAndChangingNothing) {
  PlateSettings S;
  EXPECT_EQ(ApplySetting(S, GetParam().Key, GetParam().Value), GetParam().Why);
  // An untouched object is the reference, so a changed default needs no edit here.
  const PlateSettings Default;
  EXPECT_EQ(S.ModelItem, Default.ModelItem);
  EXPECT_EQ(S.ConstTerm, Default.ConstTerm);
  EXPECT_EQ(S.GeneralForm, Default.GeneralForm);
  EXPECT_EQ(S.XTransform, Default.XTransform);
  EXPECT_EQ(S.BackgroundKind, Default.BackgroundKind);
  EXPECT_EQ(S.Engine, Default.Engine);
  EXPECT_EQ(S.Weights, Default.Weights);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplySettingRefuses,
    ::testing::Values(RefusedCase{"model", " 6pl ", "unknown model '6pl'"},
                      RefusedCase{"const-term", "maybe", "const-term must be yes or no, not 'maybe'"},
                      RefusedCase{"general", "2", "general must be yes or no, not '2'"},
                      RefusedCase{"x-transform", "cube", "unknown transform 'cube'"},
                      RefusedCase{"y-transform", "7", "unknown transform '7'"},
                      RefusedCase{"background", "1,5", "background must be a number, 'blank' or 'none', not '1,5'"},
                      RefusedCase{"engine", "fast", "engine must be precise or window, not 'fast'"},
                      RefusedCase{"weights", "1/x", "weights must be none, 1/y or 1/y2, not '1/x'"}));

TEST(PanelSettingLines, EveryPanelKeyInOrderValuesOnOneLine) {
  PlateSettings S;
  S.ModelItem = 6;
  S.GeneralForm = true;
  S.YTransform = 6;
  // The carriage return and the line feed each become a space and the ends are trimmed, which is
  // why the expected title has two spaces. A line break left in would split the setting line in
  // the file.
  S.XTitle = " 剂量\r\n(ng/mL) ";
  EXPECT_EQ(PanelSettingLines(S), (SettingLines{{"model", "5pl"},
                                                {"const-term", "yes"},
                                                {"general", "yes"},
                                                {"x-transform", "none"},
                                                {"y-transform", "reciprocal"},
                                                {"background", "none"},
                                                {"x-title", "剂量  (ng/mL)"},
                                                {"y-title", "Y 值"}}));
  // Holds only while SettingKeys lists the panel's keys first, PanelKeyCount of them; a new key
  // that is not on the panel belongs after those.
  for (std::size_t I = 0; I < SettingKeys.size(); ++I) EXPECT_EQ(IsPanelKey(SettingKeys[I]), I < PanelKeyCount);
  S.BackgroundKind = PlateSettings::Background::Blank;
  // Index 5 is the background's place in the order checked above.
  EXPECT_EQ(PanelSettingLines(S)[5].second, "blank");
  ASSERT_EQ(ApplySetting(S, "background", "0.040"), "");
  EXPECT_EQ(PanelSettingLines(S)[5].second, "0.040");  // as written, not 0.04
  S.BackgroundText.clear();
  S.BackgroundValue = 0.1;
  EXPECT_EQ(PanelSettingLines(S)[5].second, "0.1");  // a value set without its text
}

TEST(PanelMapping, SettingsShownAndReadBack) {
  PlateSettings S;
  ASSERT_EQ(ApplySetting(S, "background", "2E-2"), "");
  S.ModelItem = 7;
  S.XTransform = 3;
  const PanelInputs In = PanelFor(S);
  EXPECT_EQ(In.ModelItem, 7);
  EXPECT_EQ(In.XTransform, 3);
  EXPECT_TRUE(In.SubtractBackground);
  EXPECT_EQ(In.BackgroundText, "2E-2");
  PlateSettings Back;
  ASSERT_TRUE(SettingsFromPanel(In, Back));
  // Compares the lines, so the background's text "2E-2" must survive the trip; the number read
  // from it is checked next.
  EXPECT_EQ(PanelSettingLines(Back), PanelSettingLines(S));
  EXPECT_EQ(Back.BackgroundValue, 0.02);

  S.BackgroundKind = PlateSettings::Background::Blank;
  // The second argument is the blanks' mean. It is shown with all the digits needed to read back
  // the same double, not rounded to 0.042.
  EXPECT_EQ(PanelFor(S, 0.041999999999999996).BackgroundText, "0.041999999999999996");
  S.BackgroundKind = PlateSettings::Background::None;
  EXPECT_FALSE(PanelFor(S).SubtractBackground);
  // The prompt appears although the object still holds the text "2E-2" from above: the kind
  // decides, not the text.
  EXPECT_EQ(PanelFor(S).BackgroundText, "请输入本底");
}

TEST(PanelMapping, ACheckedBoxWithItsPromptOrNothingSubtractsNothingAnythingElseMustBeANumber) {
  PanelInputs In;
  In.SubtractBackground = true;
  PlateSettings S;
  for (const char* Box : {"请输入本底", " ", ""}) {
    In.BackgroundText = Box;
    ASSERT_TRUE(SettingsFromPanel(In, S)) << Box;
    EXPECT_EQ(S.BackgroundKind, PlateSettings::Background::None) << Box;
  }
  // Two decimal points: text that is neither a number nor the prompt is refused rather than taken
  // as no background.
  In.BackgroundText = "0.0.5";
  EXPECT_FALSE(SettingsFromPanel(In, S));
}

// Name becomes part of the test's name, so it may hold only letters, digits and underscores. Mean
// is not looked at when Result is NotFinite.
struct BlankCase {
  const char* Name;
  const char* Wells;  // kind,response,exclude rows
  BlankMeanResult Result;
  double Mean;
};

class BlankWells : public ::testing::TestWithParam<BlankCase> {};

TEST_P(BlankWells, MeanOfTheUnexcludedBlanks) {
  // The standard put in front gives each case a plate even without blanks, and its response 2 must
  // stay out of the mean.
  const PlateFile F = ReadPlateText(std::string("kind,dose,response,exclude\nstd,1,2,\n") + GetParam().Wells, "b.csv");
  // Starts at -1 because the cases without blanks expect 0: the function has to write Mean there
  // as well.
  double Mean = -1;
  EXPECT_EQ(BlankWellMean(F.Plates.at(0), Mean), GetParam().Result);
  if (GetParam().Result == BlankMeanResult::NotFinite) {
    EXPECT_FALSE(std::isfinite(Mean));
  } else {
    EXPECT_EQ(Mean, GetParam().Mean);
  }
}

// (0.040 + 0.044) / 2 in doubles is 0.041999999999999996 (Python); 1e308 + 1e308 overflows.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlankWells,
    ::testing::Values(BlankCase{"two", "blank,,0.040,\nblank,,0.9,x\nblank,,0.044,\n", BlankMeanResult::Found, 0.041999999999999996},
                      BlankCase{"none", "unk,,0.3,\n", BlankMeanResult::NoBlankWells, 0},
                      BlankCase{"excluded", "blank,,0.04,x\n", BlankMeanResult::NoBlankWells, 0},
                      BlankCase{"overflow", "blank,,1e308,\nblank,,1e308,\n", BlankMeanResult::NotFinite, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace quorvel
