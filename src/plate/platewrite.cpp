// plate: writing plate files, and replacing a file without ever leaving it half written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "plate/plate.h"

namespace quorvel {

namespace {

std::string NumberCell(bool Has, const std::string& Text, double Value) {
  if (!Has) return {};
  return Text.empty() ? ShortestNumberText(Value) : Text;
}

// The mode a new file gets from the process's umask, read without changing it (umask(2) would race
// with other threads creating files).
mode_t NewFileMode() {
  mode_t Mask = 022;
  if (std::FILE* Status = std::fopen("/proc/self/status", "re")) {
    char Line[256];
    while (std::fgets(Line, sizeof Line, Status)) {
      unsigned Value = 0;
      if (std::sscanf(Line, "Umask: %o", &Value) == 1) {
        Mask = static_cast<mode_t>(Value);
        break;
      }
    }
    std::fclose(Status);
  }
  return 0666 & ~Mask;
}

}  // namespace

std::string ShortestNumberText(double Value) {
  if (!std::isfinite(Value)) return {};
  char Buffer[64];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return std::string(Buffer, Result.ptr);
}

const char* WellKindKey(WellKind Kind) {
  switch (Kind) {
    case WellKind::Standard: return "std";
    case WellKind::Unknown: return "unk";
    case WellKind::Blank: return "blank";
    case WellKind::Predict: return "predict";
  }
  return "unk";
}

// A reader trims bare cells, so blanks at either end survive only inside quotes.
void AppendCsvCell(std::string& Out, std::string_view Cell) {
  const bool EdgeBlank = !Cell.empty() && (static_cast<unsigned char>(Cell.front()) <= 32 ||
                                           static_cast<unsigned char>(Cell.back()) <= 32);
  if (!EdgeBlank && Cell.find_first_of(",\"\r\n") == std::string_view::npos) {
    Out += Cell;
    return;
  }
  Out += '"';
  for (char C : Cell) {
    if (C == '"') Out += '"';
    Out += C;
  }
  Out += '"';
}

std::string WritePlateText(const std::vector<std::pair<std::string, std::string>>& Settings,
                           const std::vector<Plate>& Plates) {
  std::string Out = "\xEF\xBB\xBF";
  for (const auto& [Key, Value] : Settings) Out += "# " + Key + ": " + Value + "\r\n";
  Out += "plate,well,kind,sample,dose,response,dilution,exclude\r\n";
  for (const Plate& P : Plates) {
    for (const PlateWell& W : P.Wells) {
      AppendCsvCell(Out, P.Name);
      Out += ',';
      AppendCsvCell(Out, W.Well);
      Out += ',';
      Out += WellKindKey(W.Kind);
      Out += ',';
      AppendCsvCell(Out, W.Sample);
      Out += ',';
      AppendCsvCell(Out, NumberCell(W.HasDose, W.DoseText, W.Dose));
      Out += ',';
      AppendCsvCell(Out, NumberCell(W.HasResponse, W.ResponseText, W.Response));
      Out += ',';
      if (W.Dilution != 1) Out += ShortestNumberText(W.Dilution);
      Out += ',';
      if (W.Excluded) Out += 'x';
      Out += "\r\n";
    }
  }
  return Out;
}

void WriteFileAtomically(const std::string& Path, std::string_view Bytes) {
  const std::size_t Slash = Path.rfind('/');
  const std::string Folder = Slash == std::string::npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
  const std::string Base = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
  std::string Temp = (Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1)) + "." + Base + ".XXXXXX";
  const auto Failure = [&](const char* What, int Error) {
    return std::runtime_error("cannot write '" + Path + "': " + What + ": " + std::strerror(Error));
  };
  if (Base.empty()) throw std::runtime_error("cannot write '" + Path + "': no file name");
  const int Fd = ::mkstemp(Temp.data());
  if (Fd < 0) throw Failure("cannot create a temporary file", errno);
  // From here on every failure removes the temporary file; Open is the descriptor still to close, or -1.
  const auto Fail = [&](const char* What, int Error, int Open) {
    if (Open >= 0) ::close(Open);
    ::unlink(Temp.c_str());
    throw Failure(What, Error);
  };
  // An existing file keeps its permissions; a new one gets what the umask allows.
  struct stat Existing {};
  const mode_t Mode = ::stat(Path.c_str(), &Existing) == 0 ? (Existing.st_mode & 07777) : NewFileMode();
  if (::fchmod(Fd, Mode) != 0) Fail("cannot set permissions", errno, Fd);
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    const ssize_t Written = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (Written < 0 && errno == EINTR) continue;
    if (Written < 0) Fail("write failed", errno, Fd);
    Done += static_cast<std::size_t>(Written);
  }
  if (::fsync(Fd) != 0) Fail("fsync failed", errno, Fd);
  if (::close(Fd) != 0) Fail("close failed", errno, -1);
  if (::rename(Temp.c_str(), Path.c_str()) != 0) Fail("rename failed", errno, -1);
  // The rename itself is durable only once the folder is synced; the data is safe either way.
  const int Dir = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir >= 0) {
    ::fsync(Dir);
    ::close(Dir);
  }
}

}  // namespace quorvel
