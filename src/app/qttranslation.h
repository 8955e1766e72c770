// qttranslation: Qt's own texts (file dialogs, standard buttons, context menus) in the interface's language.
#pragma once

#include "language/language.h"

class QCoreApplication;

namespace quorvel {

// Installs Qt's translation for Language on App (Qt's texts are English already, so English needs none).
// The program's own translations folder is searched first, then Qt's (Debian's qt6-translations-l10n).
// False when Language needs a translation that was not found: Qt's texts then stay English.
bool InstallQtTranslation(QCoreApplication& App, InterfaceLanguage Language);

// The language the user chose in the program (kept in the settings), else the system's.
InterfaceLanguage ChosenInterfaceLanguage(const QLocale& System);
// Keeps Language as the user's choice for the next start.
void ChooseInterfaceLanguage(InterfaceLanguage Language);

// Everything of Language on App: Qt's own translation (Chinese only), the program's own (quorvel_en.qm,
// or quorvel_zh_CN.qm for the plate files' errors), the core's texts through the application's translators.
// InterfaceLanguageInUse() gives Language from then on. False when a translation was not found.
bool InstallInterfaceLanguage(QCoreApplication& App, InterfaceLanguage Language);
InterfaceLanguage InterfaceLanguageInUse();

}  // namespace quorvel
