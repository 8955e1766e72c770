// qttranslation: Qt's own texts (file dialogs, standard buttons, context menus) in the interface's language.
#pragma once

class QCoreApplication;
class QLocale;

namespace quorvel {

enum class InterfaceLanguage { Chinese, English };

// The interface speaks English when the system's language is English and Chinese otherwise.
InterfaceLanguage InterfaceLanguageFor(const QLocale& System);

// Installs Qt's translation for Language on App (Qt's texts are English already, so English needs none).
// The program's own translations folder is searched first, then Qt's (Debian's qt6-translations-l10n).
// False when Language needs a translation that was not found: Qt's texts then stay English.
bool InstallQtTranslation(QCoreApplication& App, InterfaceLanguage Language);

}  // namespace quorvel
