// utf16: "Unicode text" as spreadsheet programs save it (UTF-16 with its byte order mark) to UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Whether Bytes start with a UTF-16 byte order mark (FF FE little-endian, FE FF big-endian).
bool HasUtf16Bom(std::string_view Bytes);

// Bytes starting with a UTF-16 byte order mark, as UTF-8 without the mark, through iconv. Throws
// PlateReadError at the line and character column (of the text decoded so far) of the first unit that is
// not valid UTF-16 (a lone surrogate, an odd byte at the end).
std::string DecodeUtf16(std::string_view Bytes, const std::string& File);

}  // namespace quorvel
