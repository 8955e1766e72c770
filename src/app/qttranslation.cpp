/*
 * Picks the interface language from the system's locale and loads Qt's own texts to match it.
 * English is done at once, without looking for a file.
 */
#include "app/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/datapaths.h"

namespace quorvel {

InterfaceLanguage InterfaceLanguageFor(const QLocale& System) {
  return System.language() == QLocale::English ? InterfaceLanguage::English : InterfaceLanguage::Chinese;
}

bool InstallQtTranslation(QCoreApplication& App, InterfaceLanguage Language) {
  if (Language == InterfaceLanguage::English) return true;
  // The interface is Simplified Chinese whatever Chinese (or other) locale the system has.
  const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  auto* translator = new QTranslator(&App);
  for (const QString& folder : {FindDataDir(QStringLiteral("translations")),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
    // One translator serves both folders: a folder that is empty or fails to load or install just
    // moves the search on.
    if (!folder.isEmpty() &&
        translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator))
      return true;
  }
  // On success App owns the translator as its parent; an unused one would otherwise stay until App
  // is destroyed.
  delete translator;
  return false;
}

}  // namespace quorvel
