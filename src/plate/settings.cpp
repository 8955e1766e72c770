/*
 * Turns setting text into PlateSettings and back, and judges doses against the result. A line goes
 * through ParseSettingLine, which splits it, and SettingProblem, which tries the value on a
 * scratch object. ApplySetting then writes it into the real settings, so of two lines with the
 * same key the later one wins. ModelDoseCheck replays such lines to learn the model and X
 * transform, then has DoseProblem judge each well. PanelFor and SettingsFromPanel carry the same
 * settings to and from the window, changing the decimal separator on the way. Refusals come back
 * as message text or false, and the name tables at the top serve both reading and writing.
 */
#include "plate/settings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assay/numtext.h"
#include "assay/sheet.h"
#include "models/texts.h"
#include "plate/plateacceptance.h"
#include "plate/platepotency.h"

namespace quorvel {

namespace {

// The index is the transform code, so the order is fixed: log10 is code 2. An array with fewer
// names than TransformCount would end in null pointers, which TransformByName would then compare
// as strings.
constexpr std::array<const char*, TransformCount> TransformNames = {"none", "log2", "log10", "square", "sqrt", "exp", "reciprocal"};

struct KindNames {
  WellKind Kind;
  const char* Key;
  const char* Word;
  const char* Chinese;
};
// Key, Word and Chinese are all accepted by WellKindByName, while only Key and Word are handed
// out. The first two must stay in lower case, because the text read is lowered before it is
// compared.
constexpr KindNames WellKindNames[] = {{WellKind::Standard, "std", "standard", "标准"},
                                       {WellKind::Unknown, "unk", "unknown", "样品"},
                                       {WellKind::Blank, "blank", "blank", "空白"},
                                       {WellKind::Predict, "predict", "predict", "预测"},
                                       {WellKind::Qc, "qc", "qc", "质控"},
                                       {WellKind::Anchor, "anchor", "anchor", "锚点"},
                                       {WellKind::Test, "test", "test", "供试品"}};

struct EngineNames {
  FitEngine Engine;
  const char* Name;
};
constexpr EngineNames EngineTable[] = {{FitEngine::Precise, "precise"}, {FitEngine::Window, "window"}};

// Alias is a second spelling that is read but not written, or null when there is none: "1/y^2" is
// read as InverseY2, and WeightsName gives it back as "1/y2".
struct WeightNames {
  WeightRule Rule;
  const char* Name;
  const char* Alias;
};
constexpr WeightNames WeightTable[] = {
    {WeightRule::None, "none", nullptr}, {WeightRule::InverseY, "1/y", nullptr}, {WeightRule::InverseY2, "1/y2", "1/y^2"}};

// Null for a kind the table lacks; WellKindKey and WellKindWord then fall back to "unk" and
// "well".
const KindNames* KindEntry(WellKind Kind) {
  for (const KindNames& E : WellKindNames)
    if (E.Kind == Kind) return &E;
  return nullptr;
}

// Expects text already in lower case. Result is written only on a match, which lets ApplySetting
// pass a field of S directly and still leave it unchanged when the value is refused.
bool ParseSwitch(std::string_view Lower, bool& Result) {
  for (const char* Yes : {"yes", "true", "1", "on", "是"})
    if (Lower == Yes) {
      Result = true;
      return true;
    }
  for (const char* No : {"no", "false", "0", "off", "否"})
    if (Lower == No) {
      Result = false;
      return true;
    }
  return false;
}

const EngineNames* EngineByName(std::string_view Lower) {
  for (const EngineNames& E : EngineTable)
    if (Lower == E.Name) return &E;
  return nullptr;
}

const WeightNames* WeightsByName(std::string_view Lower) {
  // The null test must come before the comparison, since entries without an alias hold a null
  // pointer there.
  for (const WeightNames& E : WeightTable)
    if (Lower == E.Name || (E.Alias && Lower == E.Alias)) return &E;
  return nullptr;
}

std::string ReplaceAll(std::string_view Text, std::string_view From, std::string_view To) {
  std::string Out;
  // An empty From would be found at the same place again and again, and the loop below would not
  // end.
  if (From.empty()) return std::string(Text);
  std::size_t P = 0;
  // The search resumes behind each hit in the source text, so inserted text is not searched again.
  // With "," to ".", "1,5" is built from "1", "." and "5".
  for (std::size_t Hit; (Hit = Text.find(From, P)) != std::string_view::npos; P = Hit + From.size()) {
    Out.append(Text.substr(P, Hit - P));
    Out.append(To);
  }
  Out.append(Text.substr(P));
  return Out;
}

// The fields the window's panel and the settings hold alike (under the same names), From's into To's.
template <class From, class To>
void CopyPanelFields(const From& F, To& T) {
  // Serves both directions, so a field added here must exist under one name in PlateSettings and
  // PanelInputs. The background is left out because its two forms differ and the callers convert
  // it.
  T.ModelItem = F.ModelItem;
  T.GeneralForm = F.GeneralForm;
  T.ConstTerm = F.ConstTerm;
  T.XTransform = F.XTransform;
  T.YTransform = F.YTransform;
  T.XTitle = F.XTitle;
  T.YTitle = F.YTitle;
}

// A background value's text: as written, or the shortest that reads back when it came without one.
std::string BackgroundNumberText(const PlateSettings& S) {
  // Keeping the written text preserves its digits: "0.10" stays "0.10", where the number alone
  // would give "0.1".
  return S.BackgroundText.empty() ? ShortestNumberText(S.BackgroundValue) : S.BackgroundText;
}

// Each line break character becomes a blank of its own, so "\r\n" inside a title leaves two
// blanks. Trimming comes last so that breaks at the ends leave none.
std::string OneLine(std::string Value) {
  for (char& C : Value)
    if (C == '\r' || C == '\n') C = ' ';
  return std::string(TrimControl(Value));
}

// Edits between two keys (insertions, deletions, substitutions, transpositions of neighbours).
std::size_t EditDistance(std::string_view A, std::string_view B) {
  std::vector<std::vector<std::size_t>> D(A.size() + 1, std::vector<std::size_t>(B.size() + 1));
  for (std::size_t I = 0; I <= A.size(); ++I) D[I][0] = I;
  for (std::size_t J = 0; J <= B.size(); ++J) D[0][J] = J;
  for (std::size_t I = 1; I <= A.size(); ++I)
    for (std::size_t J = 1; J <= B.size(); ++J) {
      D[I][J] = std::min({D[I - 1][J] + 1, D[I][J - 1] + 1, D[I - 1][J - 1] + (A[I - 1] != B[J - 1])});
      // A swap of neighbours costs one edit on top of the prefixes before both letters. For
      // "modle" and "model", D[5][5] becomes D[3][3] + 1 = 1 instead of 2.
      if (I > 1 && J > 1 && A[I - 1] == B[J - 2] && A[I - 2] == B[J - 1]) D[I][J] = std::min(D[I][J], D[I - 2][J - 2] + 1);
    }
  return D[A.size()][B.size()];
}

// The known key a misspelt one most likely means ("" when none is near): a few edits away, or one it begins.
std::string_view NearestKey(std::string_view Key, bool Export) {
  std::string_view Best;
  // Starting at 3 with a strict comparison admits at most two edits, and on a tie the key
  // considered first stays.
  std::size_t BestDistance = 3;
  const auto Consider = [&](std::string_view Known) {
    std::size_t Distance = EditDistance(Key, Known);
    // An abbreviation counts as two edits however much is missing: "pot" is ten letters short of
    // "potency-model" but still suggests it. Below three letters a beginning says too little.
    if (Key.size() >= 3 && Known.substr(0, Key.size()) == Key) Distance = std::min<std::size_t>(Distance, 2);
    // The edits must be fewer than half the longer key, or short keys would match almost anything:
    // "qv" is one edit from "qc", but 2 * 1 < 2 fails.
    if (Distance < BestDistance && 2 * Distance < std::max(Key.size(), Known.size())) {
      Best = Known;
      BestDistance = Distance;
    }
  };
  for (std::string_view Known : SettingKeys) Consider(Known);
  for (std::string_view Known : QualityKeys) Consider(Known);
  for (std::string_view Known : PotencyKeys) Consider(Known);
  if (Export)
    for (std::string_view Known : ExportKeys) Consider(Known);
  return Best;
}

// Compares exactly, so Key must already be in lower case, as ParseSettingLine leaves it.
bool IsKnownKey(std::string_view Key, bool Export) {
  for (std::string_view Known : SettingKeys)
    if (Key == Known) return true;
  if (IsQualityKey(Key) || IsPotencyKey(Key)) return true;
  if (Export)
    for (std::string_view Known : ExportKeys)
      if (Key == Known) return true;
  return false;
}

// The models that raise the dose to a power or take its logarithm, and which of the two.
const char* DoseOperation(int ModelNumber) {
  // The text is returned untranslated and DoseProblem translates it when it builds the message.
  // Null means that negative doses are not checked for the model, so a new model that cannot take
  // them needs a case here.
  switch (ModelNumber) {
    case Logistic4Model:
    case Logistic5Model:
    case HillModel: return QUORVEL_TRANSLATE_NOOP("PlateFile", "a power of the dose");
    case LogitLogModel: return QUORVEL_TRANSLATE_NOOP("PlateFile", "the logarithm of the dose");
    default: return nullptr;
  }
}

}  // namespace

// Splits at the first colon, so a value may hold colons itself. "# X-Title : Dose" gives KeyAt 2,
// ValueAt 12, key "x-title" and value "Dose". Out is written only once the line is accepted. Bytes
// are compared as unsigned so that those of UTF-8 letters do not count as blanks.
bool ParseSettingLine(std::string_view Line, SettingText& Out) {
  std::size_t Hash = 0;
  while (Hash < Line.size() && static_cast<unsigned char>(Line[Hash]) <= 32) ++Hash;
  if (Hash >= Line.size() || Line[Hash] != '#') return false;
  const std::size_t Colon = Line.find(':', Hash);
  if (Colon == std::string_view::npos) return false;
  std::size_t KeyAt = Hash + 1;
  while (KeyAt < Colon && static_cast<unsigned char>(Line[KeyAt]) <= 32) ++KeyAt;
  std::size_t KeyEnd = Colon;
  while (KeyEnd > KeyAt && static_cast<unsigned char>(Line[KeyEnd - 1]) <= 32) --KeyEnd;
  if (KeyEnd == KeyAt) return false;
  for (std::size_t I = KeyAt; I < KeyEnd; ++I)
    if (static_cast<unsigned char>(Line[I]) <= 32) return false;  // a comment that happens to hold a colon
  std::size_t ValueAt = Colon + 1;
  while (ValueAt < Line.size() && static_cast<unsigned char>(Line[ValueAt]) <= 32) ++ValueAt;
  Out.Key = LowerAscii(Line.substr(KeyAt, KeyEnd - KeyAt));
  Out.Value = TrimControl(Line.substr(ValueAt));
  Out.KeyAt = KeyAt;
  Out.ValueAt = ValueAt;
  return true;
}

std::string SettingProblem(std::string_view Key, std::string_view Value, bool Export, bool& KeyAtFault) {
  KeyAtFault = !IsKnownKey(Key, Export);
  if (KeyAtFault) {
    // Reached with Export false only: with Export true, the same lookup has just failed.
    if (IsKnownKey(Key, true)) return Args(Tr("PlateFile", "%1 is a setting of reader exports, not of plate files"), {QuotedCell(Key)});
    const std::string_view Near = NearestKey(Key, Export);
    if (!Near.empty())
      return Args(Tr("PlateFile", "unknown setting %1 (did you mean '%2'?)"), {QuotedCell(Key), std::string(Near)});
    std::string Message = Args(Tr("PlateFile", "unknown setting %1 (the settings:"), {QuotedCell(Key)});
    for (std::string_view Known : SettingKeys) Message.append(" ").append(Known);
    for (std::string_view Known : QualityKeys) Message.append(" ").append(Known);
    for (std::string_view Known : PotencyKeys) Message.append(" ").append(Known);
    if (Export)
      for (std::string_view Known : ExportKeys) Message.append(" ").append(Known);
    return Message + Tr("PlateFile", "; a comment line has no colon after its first word)");
  }
  // Quality keys need their own routine, because ApplySetting has no branch for them and would
  // accept any value in silence.
  if (IsQualityKey(Key)) {
    QualitySettings Quality;
    return ApplyQualitySetting(Quality, Key, Value);
  }
  // The value is tried on a throwaway object, so checking changes no real settings. Export keys
  // pass here with any value, since ApplySetting ignores keys it does not handle.
  PlateSettings Scratch;
  return ApplySetting(Scratch, Key, Value);
}

std::string DoseProblem(const PlateSettings& S, const PlateWell& W) {
  if (!W.HasDose || W.Excluded) return {};
  if (W.Kind != WellKind::Standard && W.Kind != WellKind::Anchor && W.Kind != WellKind::Predict) return {};
  const ModelEntry* Model = ModelByItem(S.ModelItem);
  const char* Operation = Model ? DoseOperation(Model->Number) : nullptr;
  if (Operation == nullptr) return {};
  double X = W.Dose;
  // The test is on the transformed dose: 0.1 under log10 reaches the model as -1 and is refused,
  // although the file's number is positive. Writing it as !(X < 0) lets zero and NaN through as no
  // problem of this check.
  if (!ApplyTransform(X, S.XTransform) || !(X < 0)) return {};
  const std::string Takes =
      Args(Tr("PlateFile", "the %1 model takes %2, no dose below 0"), {std::string(Model->Key), Tr("PlateFile", Operation)});
  if (S.XTransform == 0) return Args(Tr("PlateFile", "negative dose %1: %2"), {QuotedCell(W.DoseText), Takes});
  return Args(Tr("PlateFile", "dose %1 is %2 after the %3 X transform: %4"),
              {QuotedCell(W.DoseText), FormatGeneral15(X), TransformName(S.XTransform), Takes});
}

WellCheck ModelDoseCheck(SettingLines Overrides) {
  // The file's lines are the same for every well of a file: resolved once per file.
  return [Overrides = std::move(Overrides), Lines = SettingLines(), Settings = PlateSettings(), Resolved = false](
             const SettingLines& FileSettings, const PlateWell& Well) mutable {
    // Resolved is needed beside the comparison: a file without setting lines equals the initially
    // empty Lines, and its wells would be checked without Overrides. The cache lives in the
    // closure and changes during calls, so one WellCheck must not be called from two threads at
    // once.
    if (!Resolved || FileSettings != Lines) {
      Lines = FileSettings;
      Settings = PlateSettings();
      // Overrides come second so that they win. The returned messages can be dropped because a
      // refused value leaves Settings as it was.
      for (const SettingLines* Source : {&Lines, &Overrides})
        for (const auto& [Key, Value] : *Source) ApplySetting(Settings, Key, Value);
      Resolved = true;
    }
    return DoseProblem(Settings, Well);
  };
}

bool IsPanelKey(std::string_view Key) {
  // Relies on the panel's keys standing first in SettingKeys; "engine" and "weights" come after
  // them and give false.
  for (std::size_t I = 0; I < PanelKeyCount; ++I)
    if (Key == SettingKeys[I]) return true;
  return false;
}

// Every branch parses first and assigns only on success, which keeps S unchanged on refusal. Names
// are matched against the lowered L, while titles, the background number and messages use V with
// its case kept.
std::string ApplySetting(PlateSettings& S, std::string_view Key, std::string_view Value) {
  const std::string V(TrimControl(Value));
  const std::string L = LowerAscii(V);
  if (Key == "model") {
    const ModelEntry* Model = ModelByKey(L);
    if (!Model) return Args(Tr("PlateFile", "unknown model '%1'"), {V});
    S.ModelItem = Model->Item;
  } else if (Key == "const-term") {
    if (!ParseSwitch(L, S.ConstTerm)) return Args(Tr("PlateFile", "const-term must be yes or no, not '%1'"), {V});
  } else if (Key == "general") {
    if (!ParseSwitch(L, S.GeneralForm)) return Args(Tr("PlateFile", "general must be yes or no, not '%1'"), {V});
  } else if (Key == "x-transform" || Key == "y-transform") {
    const int Code = TransformByName(L);
    if (Code < 0) return Args(Tr("PlateFile", "unknown transform '%1'"), {V});
    (Key == "x-transform" ? S.XTransform : S.YTransform) = Code;
  } else if (Key == "background") {
    if (L.empty() || L == "none") {
      S.BackgroundKind = PlateSettings::Background::None;
    } else if (L == "blank") {
      S.BackgroundKind = PlateSettings::Background::Blank;
    } else if (double Number = 0; ParseNumber(V, Number, ".")) {
      // The number is read with "." whatever the system's separator, so a file means the same on
      // every machine. Value and text are set together, as BackgroundNumberText prefers the text
      // and would otherwise show an old one.
      S.BackgroundKind = PlateSettings::Background::Value;
      S.BackgroundValue = Number;
      S.BackgroundText = V;
    } else {
      return Args(Tr("PlateFile", "background must be a number, 'blank' or 'none', not '%1'"), {V});
    }
  } else if (Key == "x-title") {
    S.XTitle = V;
  } else if (Key == "y-title") {
    S.YTitle = V;
  } else if (Key == "engine") {
    const EngineNames* Engine = EngineByName(L);
    if (!Engine) return Args(Tr("PlateFile", "engine must be precise or window, not '%1'"), {V});
    S.Engine = Engine->Engine;
  } else if (Key == "weights") {
    const WeightNames* Weights = WeightsByName(L);
    if (!Weights) return Args(Tr("PlateFile", "weights must be none, 1/y or 1/y2, not '%1'"), {V});
    S.Weights = Weights->Rule;
  } else if (IsPotencyKey(Key)) {
    return ApplyPotencySetting(S.Potency, Key, V);
  }
  // Reached both after a setting was applied and for a key no branch knows, so "" does not prove
  // that anything changed.
  return {};
}

SettingLines PanelSettingLines(const PlateSettings& S) {
  const ModelEntry* Model = ModelByItem(S.ModelItem);
  const char* Background = S.BackgroundKind == PlateSettings::Background::Blank ? "blank" : "none";
  // The order must follow the first PanelKeyCount entries of SettingKeys.
  return {{"model", Model ? std::string(Model->Key) : std::string()},
          {"const-term", S.ConstTerm ? "yes" : "no"},
          {"general", S.GeneralForm ? "yes" : "no"},
          {"x-transform", TransformName(S.XTransform)},
          {"y-transform", TransformName(S.YTransform)},
          {"background", S.BackgroundKind == PlateSettings::Background::Value ? BackgroundNumberText(S) : Background},
          {"x-title", OneLine(S.XTitle)},
          {"y-title", OneLine(S.YTitle)}};
}

PanelInputs PanelFor(const PlateSettings& S, double BlankMean) {
  PanelInputs In;
  CopyPanelFields(S, In);
  In.SubtractBackground = S.BackgroundKind != PlateSettings::Background::None;
  if (S.BackgroundKind == PlateSettings::Background::Value) In.BackgroundText = WindowNumberText(BackgroundNumberText(S));
  // The box can hold only a number, so the blank wells' mean is shown as one; reading the panel
  // back gives a Value background, not Blank. A mean that is not finite has an empty text and
  // reads back as no background.
  if (S.BackgroundKind == PlateSettings::Background::Blank)
    In.BackgroundText = WindowNumberText(ShortestNumberText(BlankMean));
  return In;
}

bool SettingsFromPanel(const PanelInputs& Inputs, PlateSettings& S) {
  CopyPanelFields(Inputs, S);
  // Set before the box is read, so each early return leaves no background. When false is returned,
  // the other panel fields have already been copied into S.
  S.BackgroundKind = PlateSettings::Background::None;
  if (!Inputs.SubtractBackground) return true;
  const std::string_view Text = TrimControl(Inputs.BackgroundText);
  // The box starts with its prompt; the fit subtracts nothing for it, nor for an empty box.
  if (Text.empty() || Text == PanelInputs().BackgroundText) return true;
  if (!FileNumberText(Text, S.BackgroundText)) return false;
  // Parsed again from the converted text, so that the value and the text a file would get agree.
  ParseNumber(S.BackgroundText, S.BackgroundValue, ".");
  S.BackgroundKind = PlateSettings::Background::Value;
  return true;
}

// FileText is written only when the text is a number. With "," as the system's separator, "1,5"
// becomes "1.5".
bool FileNumberText(std::string_view WindowText, std::string& FileText) {
  const std::string_view Text = TrimControl(WindowText);
  double Value = 0;
  if (!ParseNumber(Text, Value)) return false;
  FileText = DecimalSeparator() == "." ? std::string(Text) : ReplaceAll(Text, DecimalSeparator(), ".");
  return true;
}

std::string WindowNumberText(std::string_view FileText) {
  return DecimalSeparator() == "." ? std::string(FileText) : ReplaceAll(FileText, ".", DecimalSeparator());
}

BlankMeanResult BlankWellMean(const Plate& P, double& Mean) {
  double Sum = 0;
  int Count = 0;
  for (const PlateWell& Well : P.Wells)
    if (Well.Kind == WellKind::Blank && !Well.Excluded && Well.HasResponse) {
      Sum += Well.Response;
      ++Count;
    }
  // The count guards the division. Responses of 0.1 and 0.3 beside an excluded 5 give 0.4 / 2 =
  // 0.2. A sum that overflows leaves a Mean that is not finite, which the result reports as
  // NotFinite.
  Mean = Count > 0 ? Sum / Count : 0;
  if (Count == 0) return BlankMeanResult::NoBlankWells;
  return std::isfinite(Mean) ? BlankMeanResult::Found : BlankMeanResult::NotFinite;
}

int TransformByName(std::string_view Name) {
  const std::string Text = LowerAscii(TrimControl(Name));
  // A single digit is taken as the code itself, so "2" means log10. "7" is out of range, matches
  // no name below and ends as -1.
  if (Text.size() == 1 && Text[0] >= '0' && Text[0] - '0' < TransformCount) return Text[0] - '0';
  for (std::size_t I = 0; I < TransformNames.size(); ++I)
    if (Text == TransformNames[I]) return static_cast<int>(I);
  return -1;
}

const char* TransformName(int Code) {
  return Code >= 0 && Code < TransformCount ? TransformNames[static_cast<std::size_t>(Code)] : "";
}

const char* WellKindKey(WellKind Kind) {
  const KindNames* E = KindEntry(Kind);
  return E ? E->Key : "unk";
}

const char* WellKindWord(WellKind Kind) {
  const KindNames* E = KindEntry(Kind);
  return E ? E->Word : "well";
}

// Kind is left untouched when no name matches.
bool WellKindByName(std::string_view Name, WellKind& Kind) {
  const std::string Text = LowerAscii(TrimControl(Name));
  for (const KindNames& E : WellKindNames)
    if (Text == E.Key || Text == E.Word || Text == E.Chinese) {
      Kind = E.Kind;
      return true;
    }
  return false;
}

const char* EngineName(FitEngine Engine) {
  for (const EngineNames& E : EngineTable)
    if (E.Engine == Engine) return E.Name;
  return "precise";
}

const char* WeightsName(WeightRule Rule) {
  for (const WeightNames& E : WeightTable)
    if (E.Rule == Rule) return E.Name;
  return "none";
}

std::string LowerAscii(std::string_view Text) {
  std::string Out(Text);
  // Only the bytes A to Z change, whatever the locale, so UTF-8 text such as "是" or "标准" passes
  // through whole and can still be matched.
  for (char& C : Out)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Out;
}

}  // namespace quorvel
