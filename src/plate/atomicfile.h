// atomicfile: replacing a file so that it is never seen half written, whatever fails: the bytes go to a
// temporary file beside it, are flushed to the disk, and the temporary file is renamed over the target. An
// existing file keeps its permissions; a new one gets what the umask allows. Plate files and every output of
// the batch tool are written this way.
//
// The temporary file has no name while it is written (Linux's O_TMPFILE), so a process killed at any moment
// leaves nothing behind; it is linked under a temporary name only for the rename. Where the file system has
// no unnamed files, it is named ".<target>.<pid>.<random>.quorvel-tmp" from the start; such a name whose
// process is gone is a leftover of a killed run, removed by the next replacement of a file in that folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quorvel {

// A replacement of the file at Path in the making: written in pieces, then committed. Destroyed without a
// commit, it leaves the target as it was and no temporary file. Throws std::runtime_error ("cannot write
// 'Path': what: reason") on failure.
class AtomicFile {
 public:
  enum class Temporary { Unnamed, Named };
  // Unnamed falls back to Named where the file system cannot make unnamed files; Named is for such file
  // systems (and their tests).
  explicit AtomicFile(const std::string& Path, Temporary Kind = Temporary::Unnamed);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Appends Bytes (buffered).
  void Write(std::string_view Bytes);
  // A name by which a library that opens its file itself can write the temporary file (fresh and empty);
  // nothing must be written through Write then.
  const std::string& OpenName() const { return Name; }
  // Flushes the file to the disk and renames it over the target.
  void Commit();

  const std::string& Path() const { return Target; }

 private:
  void Flush();
  void WriteAll(std::string_view Bytes);
  [[noreturn]] void Fail(const char* What, int Error) const;

  std::string Target, Folder, Base;
  std::string Name;       // OpenName()
  std::string NamedPath;  // the temporary name once the file has one; removed unless committed
  int Fd = -1;
  bool Committed = false;
  std::string Buffer;
};

// Writes Bytes as the file at Path. Throws std::runtime_error ("cannot write 'Path': what: reason") on
// failure, the temporary file removed and the target left as it was.
void WriteFileAtomically(const std::string& Path, std::string_view Bytes);

// The same for a writer that opens the file itself by name (a library writing its own format): Write fills the
// fresh, empty temporary file whose name it is given. An exception from Write removes the temporary file and
// leaves the target as it was.
void WriteFileAtomically(const std::string& Path, const std::function<void(const std::string& Temporary)>& Write);

}  // namespace quorvel
