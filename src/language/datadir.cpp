#include "language/datadir.h"

#include <QDir>
#include <QFileInfo>

// The installed data folder seen from the installed programs' folder; the install rules set it from their
// own directories (packaging/CMakeLists.txt), so both always agree.
#ifndef QUORVEL_DATA_FROM_BINDIR
#define QUORVEL_DATA_FROM_BINDIR "../share/quorvel-calc"
#endif

namespace quorvel {

QString FindDataDir(const QString& Name, const QString& ExecutableDir) {
  const QDir programs(ExecutableDir);
  for (const QString& candidate :
       {programs.filePath(Name), programs.filePath(QStringLiteral(QUORVEL_DATA_FROM_BINDIR "/") + Name)}) {
    const QFileInfo folder(candidate);
    if (folder.isDir()) return QDir::cleanPath(folder.absoluteFilePath());
  }
  return {};
}

}  // namespace quorvel
