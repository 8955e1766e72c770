// datapaths: where the program finds the files it ships (the user guide, the sample plates, the translations).
// They lie either beside the executable (the build tree) or in the installed data folder, found relative to
// the executable's own folder, so an installed tree can be moved (or unpacked anywhere) and still works.
#pragma once

#include <QString>

#include "language/datadir.h"
#include "language/language.h"

namespace quorvel {

// The program's identity on the desktop: the name of its desktop entry, icon and AppStream metadata.
inline constexpr char DesktopId[] = "org.quorvel.calc";

// The same for the running program.
QString FindDataDir(const QString& Name);

// The user guide's page in Language for the running program ("EIA_Readme.htm", in English
// "EIA_Readme_en.htm", else the Chinese one); empty when the guide's folder is in neither place.
QString GuidePath(InterfaceLanguage Language);

}  // namespace quorvel
