// atomicfile: replacing a file so that it is never seen half written, whatever fails: the bytes go to a
// temporary file beside it, are flushed to the disk, and the temporary file is renamed over the target. An
// existing file keeps its permissions; a new one gets what the umask allows. Plate files and every output of
// the batch tool are written this way.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quorvel {

// Writes Bytes as the file at Path. Throws std::runtime_error ("cannot write 'Path': what: reason") on
// failure, the temporary file removed and the target left as it was.
void WriteFileAtomically(const std::string& Path, std::string_view Bytes);

// The same for a writer that opens the file itself by name (a library writing its own format): Write fills the
// fresh, empty temporary file whose name it is given. An exception from Write removes the temporary file and
// leaves the target as it was.
void WriteFileAtomically(const std::string& Path, const std::function<void(const std::string& Temporary)>& Write);

}  // namespace quorvel
