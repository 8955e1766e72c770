/*
 * Sends a text output's bytes to an AtomicFile or to the caller's stream: the constructor sets
 * exactly one of the two, and Write and Commit follow it, turning a failed stream state into an
 * exception.
 */
#include "tool/outputbytes.h"

#include <ostream>
#include <stdexcept>

namespace quorvel {

OutputBytes::OutputBytes(const std::string& Path, std::ostream& Out) {
  if (Path.empty() || Path == "-") Stream = &Out;
  else File = std::make_unique<AtomicFile>(Path);
}

void OutputBytes::Write(std::string_view Bytes) {
  if (File) {
    File->Write(Bytes);
    return;
  }
  Stream->write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  if (!*Stream) throw std::runtime_error("cannot write to standard output");
}

void OutputBytes::Commit() {
  if (File) {
    File->Commit();
    return;
  }
  Stream->flush();
  if (!*Stream) throw std::runtime_error("cannot write to standard output");
}

}  // namespace quorvel
