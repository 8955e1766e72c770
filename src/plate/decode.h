// decode: the bytes of a plate file as UTF-8 text. Spreadsheet programs on Simplified-Chinese systems write
// GB18030; everything else is UTF-8, with or without a byte-order mark.
#pragma once

#include <string>
#include <string_view>

#include "plate/readerror.h"

namespace quorvel {

enum class TextEncoding { Auto, Utf8, Gb18030 };

// Bytes to UTF-8: a leading BOM dropped; Auto takes valid UTF-8 as it is and anything else as GB18030
// (through iconv), except that a file starting with the UTF-8 BOM is always UTF-8. Throws PlateReadError
// (naming File) at the line and character column of the first byte that is not valid in the encoding.
std::string DecodeText(std::string_view Bytes, TextEncoding Encoding, const std::string& File);

}  // namespace quorvel
