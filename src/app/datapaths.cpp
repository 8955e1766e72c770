#include "app/datapaths.h"

#include <QCoreApplication>

namespace quorvel {

QString FindDataDir(const QString& Name) { return FindDataDir(Name, QCoreApplication::applicationDirPath()); }

QString GuidePath(InterfaceLanguage Language) {
  const QString folder = FindDataDir(QStringLiteral("Help"));
  if (folder.isEmpty()) return {};
  return folder + (Language == InterfaceLanguage::English ? QStringLiteral("/EIA_Readme_en.htm")
                                                          : QStringLiteral("/EIA_Readme.htm"));
}

}  // namespace quorvel
