/*
 * Chooses the interface language, remembers it and installs the translators for Qt's own texts and
 * the program's. A kept choice goes before the system's locale. InstallInterfaceLanguage records
 * the language even when a translation is not found, and its result tells whether both parts were.
 */
#include "app/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/datapaths.h"
#include "app/qtplatform.h"

namespace quorvel {
namespace {

InterfaceLanguage LanguageInUse = InterfaceLanguage::Chinese;

}  // namespace

bool InstallQtTranslation(QCoreApplication& App, InterfaceLanguage Language) {
  // Qt's built-in texts are already English, so no translator is needed.
  if (Language == InterfaceLanguage::English) return true;
  // The interface is Simplified Chinese whatever Chinese (or other) locale the system has.
  const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  auto* translator = new QTranslator(&App);
  // The program's own folder is tried before Qt's; the first that loads and installs ends the
  // search.
  for (const QString& folder : {FindDataDir(QStringLiteral("translations")),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
    if (!folder.isEmpty() &&
        translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator))
      return true;
  }
  delete translator;
  return false;
}

InterfaceLanguage ChosenInterfaceLanguage(const QLocale& System) {
  const std::optional<InterfaceLanguage> Chosen =
      LanguageFromCode(KeptSettings().value(QString::fromLatin1(LanguageSettingKey)).toString());
  return Chosen ? *Chosen : InterfaceLanguageFor(System);
}

void ChooseInterfaceLanguage(InterfaceLanguage Language) {
  KeptSettings().setValue(QString::fromLatin1(LanguageSettingKey), LanguageCode(Language));
}

bool InstallInterfaceLanguage(QCoreApplication& App, InterfaceLanguage Language) {
  LanguageInUse = Language;
  bool Found = InstallQtTranslation(App, Language);
  // Installed after Qt's translator because Qt asks the latest one first, so the program's texts
  // win.
  auto* Program = new QTranslator(&App);
  if (LoadProgramTranslation(*Program, Language, FindDataDir(QStringLiteral("translations"))) &&
      QCoreApplication::installTranslator(Program)) {
    Program->setObjectName(QStringLiteral("programTranslation"));
  } else {
    delete Program;
    Found = false;
  }
  TranslateCoreTextsWithApplication();
  return Found;
}

InterfaceLanguage InterfaceLanguageInUse() { return LanguageInUse; }

}  // namespace quorvel
