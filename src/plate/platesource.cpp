#include "plate/platesource.h"

#include <istream>
#include <iterator>
#include <utility>

namespace quorvel {

namespace {

class FileSource : public PlateSource {
 public:
  FileSource(PlateFile InFile, std::vector<std::string> InNotes) : File(std::move(InFile)), Notes_(std::move(InNotes)) {}
  const std::string& Name() const override { return File.Path; }
  const SettingLines& Settings() const override { return File.Settings; }
  bool Next(Plate& Out) override {
    if (Index >= File.Plates.size()) return false;
    Out = std::move(File.Plates[Index++]);
    return true;
  }
  const std::vector<std::string>& Notes() const override { return Notes_; }

 private:
  PlateFile File;
  std::vector<std::string> Notes_;
  std::size_t Index = 0;
};

}  // namespace

std::unique_ptr<PlateSource> OpenPlateSource(const std::string& Path, std::istream& In, const PlateReadOptions& Options) {
  if (Path == "-") {
    const std::string Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    return PlateSourceOf(ReadPlateText(Bytes, "<stdin>", Options.Encoding));
  }
  return PlateSourceOf(ReadPlateFile(Path, Options.Encoding));
}

std::unique_ptr<PlateSource> PlateSourceOf(PlateFile File, std::vector<std::string> Notes) {
  return std::make_unique<FileSource>(std::move(File), std::move(Notes));
}

}  // namespace quorvel
