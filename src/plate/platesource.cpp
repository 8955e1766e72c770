#include "plate/platesource.h"

#include <cstdint>
#include <functional>
#include <utility>

#include "models/texts.h"
#include "plate/platescan.h"
#include "plate/settings.h"

namespace quorvel {

namespace {

// The plates met so far as 64-bit hashes of their names, in an open-addressing table at most half full (16
// bytes a plate): a plate met again is seen for certain; two names of one hash only make the source hold the
// input as if its plates did not follow each other.
class SeenNames {
 public:
  bool Insert(const std::string& Name) {
    if (2 * (Used + 1) > Slots.size()) Grow();
    const std::uint64_t H = HashOf(Name);
    for (std::size_t I = H & (Slots.size() - 1);; I = (I + 1) & (Slots.size() - 1)) {
      if (Slots[I] == H) return false;
      if (Slots[I] == 0) {
        Slots[I] = H;
        ++Used;
        return true;
      }
    }
  }
  bool Contains(const std::string& Name) const {
    if (Slots.empty()) return false;
    const std::uint64_t H = HashOf(Name);
    for (std::size_t I = H & (Slots.size() - 1);; I = (I + 1) & (Slots.size() - 1)) {
      if (Slots[I] == H) return true;
      if (Slots[I] == 0) return false;
    }
  }

 private:
  static std::uint64_t HashOf(const std::string& Name) {
    const std::uint64_t H = std::hash<std::string>()(Name);
    return H == 0 ? 1 : H;  // 0 marks an empty slot
  }
  void Grow() {
    std::vector<std::uint64_t> Old = std::move(Slots);
    Slots.assign(Old.empty() ? 64 : 2 * Old.size(), 0);
    Used = 0;
    for (std::uint64_t H : Old)
      for (std::size_t I = H & (Slots.size() - 1); H != 0; I = (I + 1) & (Slots.size() - 1))
        if (Slots[I] == 0) {
          Slots[I] = H;
          ++Used;
          break;
        }
  }

  std::vector<std::uint64_t> Slots;
  std::size_t Used = 0;
};

class HeldSource : public PlateSource {
 public:
  HeldSource(PlateFile InFile, std::vector<std::string> InNotes) : File(std::move(InFile)), Notes_(std::move(InNotes)) {}
  const std::string& Name() const override { return File.Path; }
  const SettingLines& Settings() const override { return File.Settings; }
  const std::vector<SettingPlace>& SettingPlaces() const override { return File.SettingPlaces; }
  bool Next(Plate& Out) override {
    if (Index >= File.Plates.size()) return false;
    Out = std::move(File.Plates[Index]);
    // What was handed out is the caller's: nothing of it stays here.
    File.Plates[Index++] = Plate{};
    return true;
  }
  const std::vector<std::string>& Notes() const override { return Notes_; }

 private:
  PlateFile File;
  std::vector<std::string> Notes_;
  std::size_t Index = 0;
};

// A plate file checked whole, then read again plate by plate.
class StreamSource : public PlateSource {
 public:
  StreamSource(ByteInput Bytes, const std::string& InName, const PlateReadOptions& Options)
      : In(std::move(Bytes), Options.Encoding, Options.Charset, InName), CheckWell(Options.CheckWell) {
    Check();
  }
  const std::string& Name() const override { return In.Name(); }
  const SettingLines& Settings() const override { return Held.Settings; }
  const std::vector<SettingPlace>& SettingPlaces() const override { return Held.SettingPlaces; }
  const std::vector<std::string>& Notes() const override { return Notes_; }
  bool Next(Plate& Out) override;

 private:
  void Check();
  void CheckSettings() const;
  void CheckWellOf(const PlateScanner& Scanner, const PlateWell& W) const;

  TextInput In;
  std::function<std::string(const SettingLines&, const PlateWell&)> CheckWell;
  PlateFile Held;  // the settings; all plates only when the rows of a plate do not follow each other
  bool Holding = false;
  std::size_t Plates = 0, Handed = 0;
  std::vector<std::string> Notes_;
  std::unique_ptr<PlateScanner> Reader;  // the second reading
  PlateWell Ahead;                       // the first well of the next plate
  bool HasAhead = false;
  std::size_t LastWells = 0;  // of the plate handed out last
};

void StreamSource::CheckSettings() const {
  for (std::size_t I = 0; I < Held.Settings.size(); ++I) {
    bool AtKey = false;
    const std::string Problem = SettingProblem(Held.Settings[I].first, Held.Settings[I].second, false, AtKey);
    if (Problem.empty()) continue;
    const SettingPlace& Place = Held.SettingPlaces.at(I);
    throw PlateReadError(In.Name(), Place.Line, AtKey ? Place.KeyColumn : Place.ValueColumn, Problem);
  }
}

void StreamSource::CheckWellOf(const PlateScanner& Scanner, const PlateWell& W) const {
  if (!CheckWell) return;
  const std::string Problem = CheckWell(Scanner.Settings(), W);
  if (Problem.empty()) return;
  const TextPosition Place = Scanner.PlaceOf(PlateColumn::Dose);
  throw PlateReadError(In.Name(), Place.Line, Place.Column, Problem);
}

void StreamSource::Check() {
  WithGb18030Fallback(In, [&] {
    PlateScanner Scanner(In, In.Name());
    Scanner.Start();
    Held.Path = In.Name();
    Held.Settings = Scanner.Settings();
    Held.SettingPlaces = Scanner.SettingPlaces();
    CheckSettings();
    // Only the plate being read is checked for wells named twice; its rows following each other, a plate
    // met again is one whose rows do not.
    SeenNames Seen;
    PlateWellCheck Wells;
    std::string Current;
    Plates = 0;
    for (PlateWell W; Scanner.Next(W);) {
      if (Plates == 0 || W.Plate != Current) {
        if (Plates > 0) Seen.Insert(Current);
        if (Seen.Contains(W.Plate)) {
          Holding = true;
          return;
        }
        Current = W.Plate;
        Wells = PlateWellCheck();
        ++Plates;
      }
      Wells.Add(W, Scanner.PlaceOf(PlateColumn::Well), In.Name());
      CheckWellOf(Scanner, W);
    }
  });
  if (Holding) {
    In.Rewind();
    Held = CollectPlates(In, [&](const PlateScanner& Scanner, const PlateWell& W) { CheckWellOf(Scanner, W); });
    Plates = Held.Plates.size();
  }
  // Only now: a holding source may find it past where the first reading stopped.
  if (In.ReadAsGb18030())
    Notes_.push_back(
        PlateReadError(In.Name(), In.NotUtf8At().Line, In.NotUtf8At().Column, Tr("PlateFile", "not UTF-8, read as GB18030")).Text());
  if (Plates == 0) throw PlateReadError(In.Name(), 0, 0, Tr("PlateFile", "no wells: the header has no rows below it"));
}

bool StreamSource::Next(Plate& Out) {
  if (Holding) {
    if (Handed >= Held.Plates.size()) return false;
    Out = std::move(Held.Plates[Handed]);
    Held.Plates[Handed++] = Plate{};
    return true;
  }
  if (!Reader) {
    In.Rewind();
    Reader = std::make_unique<PlateScanner>(In, In.Name());
    Reader->Start();
  }
  if (!HasAhead && !Reader->Next(Ahead)) {
    if (Handed != Plates) throw PlateReadError(In.Name(), 0, 0, Tr("PlateFile", "the file changed while it was read"));
    return false;
  }
  Out.Name = Ahead.Plate;
  Out.Wells.clear();
  // Plates of a file are mostly alike: room for as many wells as the last one had.
  Out.Wells.reserve(LastWells);
  Out.Wells.push_back(std::move(Ahead));
  HasAhead = false;
  for (PlateWell W; Reader->Next(W);) {
    if (W.Plate != Out.Name) {
      Ahead = std::move(W);
      HasAhead = true;
      break;
    }
    Out.Wells.push_back(std::move(W));
  }
  if (++Handed > Plates) throw PlateReadError(In.Name(), 0, 0, Tr("PlateFile", "the file changed while it was read"));
  LastWells = Out.Wells.size();
  return true;
}

}  // namespace

const std::vector<SettingPlace>& PlateSource::SettingPlaces() const {
  static const std::vector<SettingPlace> None;
  return None;
}

std::unique_ptr<PlateSource> OpenPlateSource(const std::string& Path, std::istream& In, const PlateReadOptions& Options) {
  if (Path == "-") return std::make_unique<StreamSource>(ByteInput::OfStream(In, "<stdin>"), "<stdin>", Options);
  return std::make_unique<StreamSource>(ByteInput::OfFile(Path), Path, Options);
}

std::unique_ptr<PlateSource> PlateSourceOf(PlateFile File, std::vector<std::string> Notes) {
  return std::make_unique<HeldSource>(std::move(File), std::move(Notes));
}

}  // namespace quorvel
