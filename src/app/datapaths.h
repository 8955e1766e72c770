// datapaths: where the program finds the files it ships (the user guide, the sample plates, the translations).
// They lie either beside the executable (the build tree) or in the installed data folder, found relative to
// the executable's own folder, so an installed tree can be moved (or unpacked anywhere) and still works.
#pragma once

#include <QString>

namespace quorvel {

// The program's identity on the desktop: the name of its desktop entry, icon and AppStream metadata.
inline constexpr char DesktopId[] = "org.quorvel.calc";

// The folder Name (e.g. "Help") beside ExecutableDir, else in the data folder of an installation whose
// programs lie in ExecutableDir; its absolute path, or an empty string when neither exists.
QString FindDataDir(const QString& Name, const QString& ExecutableDir);

// The same for the running program.
QString FindDataDir(const QString& Name);

// The user guide's page for the running program; empty when it is in neither place.
QString GuidePath();

}  // namespace quorvel
