#include "app/datapaths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quorvel {

QString FindDataDir(const QString& Name) { return FindDataDir(Name, QCoreApplication::applicationDirPath()); }

QString GuidePath(InterfaceLanguage Language) {
  const QString folder = FindDataDir(QStringLiteral("Help"));
  if (folder.isEmpty()) return {};
  // A tree without the English guide still has the Chinese one.
  const QString english = folder + QStringLiteral("/EIA_Readme_en.htm");
  if (Language == InterfaceLanguage::English && QFileInfo(english).isFile()) return english;
  return folder + QStringLiteral("/EIA_Readme.htm");
}

}  // namespace quorvel
