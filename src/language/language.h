// language: the interface's language (Simplified Chinese or English) and the program's own translations
// (translations/quorvel_en.ts, quorvel_zh_CN.ts compiled to .qm files), for the window and the batch tool.
#pragma once

#include <optional>

#include <QString>

class QLocale;
class QTranslator;

namespace quorvel {

enum class InterfaceLanguage { Chinese, English };

// The interface speaks English when the system's language is English and Chinese otherwise.
InterfaceLanguage InterfaceLanguageFor(const QLocale& System);

// "zh" and "en", as the settings and the tool's --lang name them; nothing for another name.
QString LanguageCode(InterfaceLanguage Language);
std::optional<InterfaceLanguage> LanguageFromCode(const QString& Code);

// Loads the program's translation for Language from Folder into Translator: "quorvel_en.qm" (every text
// of the window and the core in English) or "quorvel_zh_CN.qm" (the plate files' reading errors, written
// in English, in Chinese). False when the file is missing or unreadable.
bool LoadProgramTranslation(QTranslator& Translator, InterfaceLanguage Language, const QString& Folder);

// The core's texts (models/texts.h) through Translator, for a program without a QCoreApplication (the
// batch tool): each is Translator's translation, or its source. Translator must outlive every call;
// nullptr: the source texts.
void TranslateCoreTextsWith(const QTranslator* Translator);

// The core's texts through QCoreApplication::translate, so through every translator the application has
// installed (the window's).
void TranslateCoreTextsWithApplication();

}  // namespace quorvel
