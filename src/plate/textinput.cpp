#include "plate/textinput.h"
#include "models/texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <utility>

namespace quorvel {

namespace {

// A stream or pipe larger than this is spooled to a temporary file rather than held.
constexpr std::size_t HeldBytes = std::size_t{8} << 20;

// What (a text marked for translation) with %1 replaced by Detail, and the system's reason. errno is read
// first: translating may change it.
PlateReadError SystemError(const std::string& Name, const char* What, const std::string& Detail = {}) {
  const int Error = errno;
  return PlateReadError(Name, 0, 0, Args(Tr("PlateFile", What), {Detail}) + ": " + std::strerror(Error));
}

// An unnamed temporary file: in the temporary folder, never linked, or unlinked at once where the file system
// cannot make it unnamed. Gone when closed, however the program ends.
int OpenSpool(const std::string& Name) {
  const char* Env = std::getenv("TMPDIR");
  const std::string Folder = Env != nullptr && *Env != '\0' ? Env : "/tmp";
  int Fd = ::open(Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (Fd >= 0) return Fd;
  std::string Template = Folder + "/quorvel-input-XXXXXX";
  Fd = ::mkostemp(Template.data(), O_CLOEXEC);
  if (Fd < 0) throw SystemError(Name, QUORVEL_TRANSLATE_NOOP("PlateFile", "cannot make a temporary file in %1"), Folder);
  ::unlink(Template.c_str());
  return Fd;
}

void WriteAll(int Fd, std::string_view Bytes, const std::string& Name) {
  while (!Bytes.empty()) {
    const ssize_t Put = ::write(Fd, Bytes.data(), Bytes.size());
    if (Put < 0 && errno == EINTR) continue;
    if (Put < 0) throw SystemError(Name, QUORVEL_TRANSLATE_NOOP("PlateFile", "cannot write a temporary copy"));
    Bytes.remove_prefix(static_cast<std::size_t>(Put));
  }
}

}  // namespace

struct ByteInput::State {
  std::string Name;
  int Fd = -1;              // a file, read from its start
  std::string Held;         // a small stream's bytes
  std::string_view Memory;  // bytes in memory (Held or the caller's)
  std::size_t Offset = 0;   // in Memory
  std::size_t Piece = PieceBytes;
  std::string Buffer;       // the last piece read from Fd
  bool Regular = false;     // Fd is the named file itself: it may change under us
  struct stat Opened {};

  ~State() {
    if (Fd >= 0) ::close(Fd);
  }

  // Reads Fd to its end (a pipe, a device): held, or spooled once it grows large.
  void Spool(std::istream* Stream) {
    std::string Bytes;
    int Spool = -1;
    std::string Chunk(PieceBytes, '\0');
    for (;;) {
      std::size_t Got = 0;
      if (Stream != nullptr) {
        Got = static_cast<std::size_t>(Stream->rdbuf()->sgetn(Chunk.data(), static_cast<std::streamsize>(Chunk.size())));
      } else {
        const ssize_t Read = ::read(Fd, Chunk.data(), Chunk.size());
        if (Read < 0 && errno == EINTR) continue;
        if (Read < 0) throw SystemError(Name, QUORVEL_TRANSLATE_NOOP("PlateFile", "cannot read"));
        Got = static_cast<std::size_t>(Read);
      }
      if (Got == 0) break;
      const std::string_view Part(Chunk.data(), Got);
      if (Spool < 0 && Bytes.size() + Got <= HeldBytes) {
        Bytes.append(Part);
        continue;
      }
      if (Spool < 0) {
        Spool = OpenSpool(Name);
        try {
          WriteAll(Spool, Bytes, Name);
        } catch (...) {
          ::close(Spool);
          throw;
        }
        std::string().swap(Bytes);
      }
      try {
        WriteAll(Spool, Part, Name);
      } catch (...) {
        ::close(Spool);
        throw;
      }
    }
    if (Fd >= 0) ::close(Fd);
    Fd = Spool;
    if (Spool >= 0) {
      if (::lseek(Spool, 0, SEEK_SET) < 0) throw SystemError(Name, QUORVEL_TRANSLATE_NOOP("PlateFile", "cannot read a temporary copy"));
    } else {
      Held = std::move(Bytes);
      Memory = Held;
    }
  }
};

ByteInput::ByteInput(std::unique_ptr<State> InS) : S(std::move(InS)) {}
ByteInput::ByteInput(ByteInput&&) noexcept = default;
ByteInput& ByteInput::operator=(ByteInput&&) noexcept = default;
ByteInput::~ByteInput() = default;

ByteInput ByteInput::OfFile(const std::string& Path) {
  auto S = std::make_unique<State>();
  S->Name = Path;
  S->Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (S->Fd < 0) throw SystemError(Path, QUORVEL_TRANSLATE_NOOP("PlateFile", "cannot open"));
  if (::fstat(S->Fd, &S->Opened) != 0) throw SystemError(Path, QUORVEL_TRANSLATE_NOOP("PlateFile", "cannot read"));
  if (S_ISDIR(S->Opened.st_mode)) throw PlateReadError(Path, 0, 0, Tr("PlateFile", "is a folder"));
  S->Regular = S_ISREG(S->Opened.st_mode);
  // A pipe (a process's output named as a file) is read once: kept to be read again.
  if (!S->Regular) S->Spool(nullptr);
  return ByteInput(std::move(S));
}

ByteInput ByteInput::OfStream(std::istream& In, const std::string& Name) {
  auto S = std::make_unique<State>();
  S->Name = Name;
  S->Spool(&In);
  return ByteInput(std::move(S));
}

ByteInput ByteInput::OfBytes(std::string_view Bytes, std::size_t Piece) {
  auto S = std::make_unique<State>();
  S->Memory = Bytes;
  S->Piece = std::max<std::size_t>(Piece, 1);
  return ByteInput(std::move(S));
}

std::string_view ByteInput::Read() {
  State& D = *S;
  if (D.Fd < 0) {
    const std::string_view Piece = D.Memory.substr(D.Offset, D.Piece);
    D.Offset += Piece.size();
    return Piece;
  }
  D.Buffer.resize(PieceBytes);
  for (;;) {
    const ssize_t Got = ::read(D.Fd, D.Buffer.data(), D.Buffer.size());
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) throw SystemError(D.Name, QUORVEL_TRANSLATE_NOOP("PlateFile", "cannot read"));
    return std::string_view(D.Buffer.data(), static_cast<std::size_t>(Got));
  }
}

void ByteInput::Rewind() {
  State& D = *S;
  D.Offset = 0;
  if (D.Fd < 0) return;
  if (D.Regular) {
    struct stat Now {};
    if (::fstat(D.Fd, &Now) != 0) throw SystemError(D.Name, QUORVEL_TRANSLATE_NOOP("PlateFile", "cannot read"));
    if (Now.st_size != D.Opened.st_size || Now.st_mtim.tv_sec != D.Opened.st_mtim.tv_sec ||
        Now.st_mtim.tv_nsec != D.Opened.st_mtim.tv_nsec)
      throw PlateReadError(D.Name, 0, 0, Tr("PlateFile", "the file changed while it was read"));
  }
  if (::lseek(D.Fd, 0, SEEK_SET) < 0) throw SystemError(D.Name, QUORVEL_TRANSLATE_NOOP("PlateFile", "cannot read"));
}

TextInput::TextInput(ByteInput InBytes, TextEncoding InEncoding, std::string InCharset, std::string Name)
    : Bytes(std::move(InBytes)),
      Encoding(InEncoding),
      Charset(std::move(InCharset)),
      InputName(std::move(Name)),
      Decoder(Encoding, Charset, InputName) {}

bool TextInput::More(std::string& Out) {
  const std::size_t Before = Out.size();
  while (Out.size() == Before) {
    Decoder.Raise();  // the text before a fault has been taken
    if (Done) return false;
    const std::string_view Piece = Bytes.Read();
    Done = Piece.empty();
    Decoder.Decode(Piece, Done, Out);
  }
  return true;
}

void TextInput::Rewind() {
  Bytes.Rewind();
  Done = false;
  Decoder = FellBack ? TextDecoder::Gb18030After(NotUtf8{Failure}, InputName) : TextDecoder(Encoding, Charset, InputName);
}

void TextInput::FallBackToGb18030(const NotUtf8& At) {
  FellBack = true;
  Failure = At.At;
  Rewind();
}

}  // namespace quorvel
