#include "plate/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>

namespace quorvel {

namespace {

constexpr std::string_view TemporarySuffix = ".quorvel-tmp";
// Writes smaller than this are gathered before they reach the file.
constexpr std::size_t BufferLimit = std::size_t{1} << 18;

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

// An unnamed file is linked and reopened through /proc/self/fd.
bool UnnamedFilesUsable() {
  static const bool Usable = ::access("/proc/self/fd", X_OK) == 0;
  return Usable;
}

std::string RandomTag() {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 Engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> Pick(0, sizeof Letters - 2);
  std::string Tag(6, ' ');
  for (char& C : Tag) C = Letters[Pick(Engine)];
  return Tag;
}

// The process that made a temporary file ".<target>.<pid>.<tag>.quorvel-tmp"; 0 for any other name.
pid_t TemporaryFileOwner(std::string_view Name) {
  if (Name.size() < 11 + TemporarySuffix.size() || Name.front() != '.' || !Name.ends_with(TemporarySuffix)) return 0;
  Name.remove_suffix(TemporarySuffix.size());
  if (Name[Name.size() - 7] != '.') return 0;
  Name.remove_suffix(7);  // ".<tag>"
  const std::size_t Dot = Name.rfind('.');
  if (Dot == 0 || Dot == std::string_view::npos || Dot + 1 == Name.size()) return 0;
  long Pid = 0;
  for (const char C : Name.substr(Dot + 1)) {
    if (C < '0' || C > '9' || Pid > 1L << 30) return 0;
    Pid = Pid * 10 + (C - '0');
  }
  return static_cast<pid_t>(Pid);
}

// Removes what killed runs left in Folder: temporary files whose process is gone. Once per folder and run.
void RemoveLeftovers(const std::string& Folder) {
  static std::mutex Lock;
  static std::set<std::string> Cleaned;
  {
    const std::lock_guard<std::mutex> Guard(Lock);
    if (!Cleaned.insert(Folder).second) return;
  }
  DIR* Dir = ::opendir(Folder.c_str());
  if (Dir == nullptr) return;
  while (const dirent* Entry = ::readdir(Dir)) {
    const pid_t Owner = TemporaryFileOwner(Entry->d_name);
    if (Owner > 0 && Owner != ::getpid() && ::kill(Owner, 0) != 0 && errno == ESRCH)
      ::unlinkat(::dirfd(Dir), Entry->d_name, 0);
  }
  ::closedir(Dir);
}

}  // namespace

AtomicFile::AtomicFile(const std::string& Path, Temporary Kind) : Target(Path) {
  const std::size_t Slash = Path.rfind('/');
  Folder = Slash == std::string::npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
  Base = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
  if (Base.empty()) throw std::runtime_error("cannot write '" + Path + "': no file name");
  RemoveLeftovers(Folder);
  if (Kind == Temporary::Unnamed && UnnamedFilesUsable()) {
    Fd = ::open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (Fd >= 0) {
      Name = "/proc/self/fd/" + std::to_string(Fd);
      return;
    }
    // Kernels and file systems without unnamed files say so in one of these ways.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail("cannot create a temporary file", errno);
  }
  std::string Pattern = (Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1)) + "." + Base + "." +
                        std::to_string(::getpid()) + ".XXXXXX" + std::string(TemporarySuffix);
  Fd = ::mkostemps(Pattern.data(), static_cast<int>(TemporarySuffix.size()), O_CLOEXEC);
  if (Fd < 0) Fail("cannot create a temporary file", errno);
  NamedPath = Name = Pattern;
}

AtomicFile::~AtomicFile() {
  if (Fd >= 0) ::close(Fd);
  if (!Committed && !NamedPath.empty()) ::unlink(NamedPath.c_str());
}

void AtomicFile::Fail(const char* What, int Error) const {
  throw std::runtime_error("cannot write '" + Target + "': " + What + ": " + std::strerror(Error));
}

void AtomicFile::Write(std::string_view Bytes) {
  // A large piece goes to the file as it is, not through the buffer.
  if (Bytes.size() >= BufferLimit / 16) {
    Flush();
    WriteAll(Bytes);
    return;
  }
  if (Buffer.size() + Bytes.size() >= BufferLimit) Flush();
  Buffer.append(Bytes);
}

void AtomicFile::WriteAll(std::string_view Bytes) {
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    const ssize_t Written = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (Written < 0 && errno == EINTR) continue;
    if (Written < 0) Fail("write failed", errno);
    Done += static_cast<std::size_t>(Written);
  }
}

void AtomicFile::Flush() {
  WriteAll(Buffer);
  Buffer.clear();
}

void AtomicFile::Commit() {
  Flush();
  // An existing file keeps its permissions; a new one gets what the umask allows. Set only now, so that a
  // library can still open a file that ends read-only.
  struct stat Existing {};
  const mode_t Mode = ::stat(Target.c_str(), &Existing) == 0 ? (Existing.st_mode & 07777) : NewFileMode();
  if (::fchmod(Fd, Mode) != 0) Fail("cannot set permissions", errno);
  if (::fsync(Fd) != 0) Fail("fsync failed", errno);
  const std::size_t Slash = Target.rfind('/');
  const std::string Prefix = Slash == std::string::npos ? std::string() : Target.substr(0, Slash + 1);
  for (int Attempt = 0; NamedPath.empty(); ++Attempt) {
    // The unnamed file gets a temporary name of the recognisable kind for the moment of the rename.
    const std::string Candidate =
        Prefix + "." + Base + "." + std::to_string(::getpid()) + "." + RandomTag() + std::string(TemporarySuffix);
    if (::linkat(AT_FDCWD, Name.c_str(), AT_FDCWD, Candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      NamedPath = Candidate;
    } else if (errno != EEXIST || Attempt >= 100) {
      Fail("cannot link the temporary file", errno);
    }
  }
  const int Open = Fd;
  Fd = -1;
  if (::close(Open) != 0) Fail("close failed", errno);
  if (::rename(NamedPath.c_str(), Target.c_str()) != 0) Fail("rename failed", errno);
  Committed = true;
  // The rename itself is durable only once the folder is synced; the data is safe either way.
  const int Dir = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir >= 0) {
    ::fsync(Dir);
    ::close(Dir);
  }
}

void WriteFileAtomically(const std::string& Path, std::string_view Bytes) {
  AtomicFile File(Path);
  File.Write(Bytes);
  File.Commit();
}

void WriteFileAtomically(const std::string& Path, const std::function<void(const std::string& Temporary)>& Write) {
  AtomicFile File(Path);
  Write(File.OpenName());
  File.Commit();
}

}  // namespace quorvel
