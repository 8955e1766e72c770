#include "plate/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace quorvel {

namespace {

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

// The temporary file beside Path, from its creation to its rename over Path; removed unless committed.
class Replacement {
 public:
  explicit Replacement(const std::string& InPath) : Path(InPath) {
    const std::size_t Slash = Path.rfind('/');
    Folder = Slash == std::string::npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
    const std::string Base = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
    if (Base.empty()) throw std::runtime_error("cannot write '" + Path + "': no file name");
    Temporary = (Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1)) + "." + Base + ".XXXXXX";
    Fd = ::mkstemp(Temporary.data());
    if (Fd < 0) throw Failure("cannot create a temporary file", errno);
    // An existing file keeps its permissions; a new one gets what the umask allows.
    struct stat Existing {};
    const mode_t Mode = ::stat(Path.c_str(), &Existing) == 0 ? (Existing.st_mode & 07777) : NewFileMode();
    if (::fchmod(Fd, Mode) != 0) {
      const int Error = errno;
      ::close(Fd);
      ::unlink(Temporary.c_str());
      Fail("cannot set permissions", Error);
    }
  }
  ~Replacement() {
    if (Fd >= 0) ::close(Fd);
    if (!Committed) ::unlink(Temporary.c_str());
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  const std::string& TemporaryName() const { return Temporary; }

  void Write(std::string_view Bytes) {
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
      const ssize_t Written = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
      if (Written < 0 && errno == EINTR) continue;
      if (Written < 0) Fail("write failed", errno);
      Done += static_cast<std::size_t>(Written);
    }
  }

  // Flushes the temporary file to the disk and renames it over Path.
  void Commit() {
    if (::fsync(Fd) != 0) Fail("fsync failed", errno);
    const int Open = Fd;
    Fd = -1;
    if (::close(Open) != 0) Fail("close failed", errno);
    if (::rename(Temporary.c_str(), Path.c_str()) != 0) Fail("rename failed", errno);
    Committed = true;
    // The rename itself is durable only once the folder is synced; the data is safe either way.
    const int Dir = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Dir >= 0) {
      ::fsync(Dir);
      ::close(Dir);
    }
  }

 private:
  std::runtime_error Failure(const char* What, int Error) const {
    return std::runtime_error("cannot write '" + Path + "': " + What + ": " + std::strerror(Error));
  }
  [[noreturn]] void Fail(const char* What, int Error) const { throw Failure(What, Error); }

  const std::string Path;
  std::string Folder, Temporary;
  int Fd = -1;
  bool Committed = false;
};

}  // namespace

void WriteFileAtomically(const std::string& Path, std::string_view Bytes) {
  Replacement File(Path);
  File.Write(Bytes);
  File.Commit();
}

void WriteFileAtomically(const std::string& Path, const std::function<void(const std::string& Temporary)>& Write) {
  Replacement File(Path);
  Write(File.TemporaryName());
  File.Commit();
}

}  // namespace quorvel
