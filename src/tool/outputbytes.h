// outputbytes: the bytes of a text output (text, CSV, JSON), written as they come to a file that is replaced
// atomically when complete (plate/atomicfile.h), or to a stream (standard output).
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "plate/atomicfile.h"

namespace quorvel {

class OutputBytes {
 public:
  // To the file Path, or to Out when Path is empty or "-". Throws std::runtime_error when the file cannot be
  // begun.
  OutputBytes(const std::string& Path, std::ostream& Out);
  // Throws std::runtime_error when the bytes cannot be written.
  void Write(std::string_view Bytes);
  // Puts the file in place, or flushes the stream; throws std::runtime_error. Destroyed before, the file is
  // left as it was.
  void Commit();

 private:
  std::ostream* Stream = nullptr;
  std::unique_ptr<AtomicFile> File;
};

}  // namespace quorvel
