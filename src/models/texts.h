// texts: the core's own texts (report labels, messages, captions) in the interface's language.
// The core writes each text once, in Chinese (the plate files' reading errors in English), and asks Tr for it
// where it is used; the program installs a translator (Qt's, app/ and tool/), and without one every text is
// its source. lupdate extracts the texts: it reads Tr as QCoreApplication::translate and
// QUORVEL_TRANSLATE_NOOP as QT_TRANSLATE_NOOP (translations/CMakeLists.txt), so both take literal texts.
#pragma once

#include <initializer_list>
#include <string>

// Marks a text kept in a table for translation where it is used (Tr(Context, Entry)).
#define QUORVEL_TRANSLATE_NOOP(Context, Text) Text

namespace quorvel {

// Context: the group of texts in the translation files ("Report", "Statistics", ...); Source: the text
// as written in the code; Disambiguation: nullptr, or a word that tells one use of a Source from another
// use of the same Source in the same Context (a heading, a flag). Returns the translation, or Source itself
// when there is none.
using TextTranslator = std::string (*)(const char* Context, const char* Source, const char* Disambiguation);

// Installs Translator for the whole process (nullptr: the source texts). Set before any thread asks.
void SetTextTranslator(TextTranslator Translator);

std::string Tr(const char* Context, const char* Source, const char* Disambiguation = nullptr);

// Text with %1, %2, ... (up to %9) replaced by Values in order, so a translation can put them where its
// language wants them: Args(Tr("Tool", "第%1行"), {"7"}).
std::string Args(const std::string& Text, std::initializer_list<std::string> Values);

}  // namespace quorvel
