// datadir: where the programs find the files they ship (the user guide, the sample plates, the translations).
// They lie either beside the executable (the build tree) or in the installed data folder, found relative to
// the executable's own folder, so an installed tree can be moved (or unpacked anywhere) and still works.
#pragma once

#include <QString>

namespace quorvel {

// The folder Name (e.g. "Help") beside ExecutableDir, else in the data folder of an installation whose
// programs lie in ExecutableDir; its absolute path, or an empty string when neither exists.
QString FindDataDir(const QString& Name, const QString& ExecutableDir);

}  // namespace quorvel
