/*
 * Picks Chinese or English, loads the matching translation into a translator the caller owns, and
 * routes the core's texts through one of two callbacks given to SetTextTranslator. The callback is
 * a plain function and cannot carry a translator, so ThroughTranslator reads it from a shared
 * atomic pointer; ThroughApplication asks QCoreApplication instead.
 */
#include "language/language.h"

#include <atomic>
#include <string>

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include "models/texts.h"

namespace quorvel {
namespace {

std::atomic<const QTranslator*> CoreTranslator{nullptr};

std::string ThroughTranslator(const char* Context, const char* Source, const char* Disambiguation) {
  const QTranslator* Translator = CoreTranslator.load(std::memory_order_acquire);
  const QString Text = Translator ? Translator->translate(Context, Source, Disambiguation) : QString();
  // An empty text means no translator is set or it has no entry for Source; both fall back to the
  // source text.
  return Text.isEmpty() ? std::string(Source) : Text.toStdString();
}

std::string ThroughApplication(const char* Context, const char* Source, const char* Disambiguation) {
  return QCoreApplication::translate(Context, Source, Disambiguation).toStdString();
}

}  // namespace

InterfaceLanguage InterfaceLanguageFor(const QLocale& System) {
  return System.language() == QLocale::English ? InterfaceLanguage::English : InterfaceLanguage::Chinese;
}

QString LanguageCode(InterfaceLanguage Language) {
  return Language == InterfaceLanguage::English ? QStringLiteral("en") : QStringLiteral("zh");
}

std::optional<InterfaceLanguage> LanguageFromCode(const QString& Code) {
  if (Code == QLatin1String("en")) return InterfaceLanguage::English;
  if (Code == QLatin1String("zh")) return InterfaceLanguage::Chinese;
  return std::nullopt;
}

bool LoadProgramTranslation(QTranslator& Translator, InterfaceLanguage Language, const QString& Folder) {
  // FindDataDir returns an empty string when it finds no folder; load would then search relative
  // to the current directory.
  if (Folder.isEmpty()) return false;
  const QString Name = Language == InterfaceLanguage::English ? QStringLiteral("quorvel_en")
                                                              : QStringLiteral("quorvel_zh_CN");
  return Translator.load(Name, Folder);
}

void TranslateCoreTextsWith(const QTranslator* Translator) {
  // Stored before the callback is registered, so ThroughTranslator's first call already finds the
  // translator.
  CoreTranslator.store(Translator, std::memory_order_release);
  SetTextTranslator(Translator ? &ThroughTranslator : nullptr);
}

void TranslateCoreTextsWithApplication() { SetTextTranslator(&ThroughApplication); }

}  // namespace quorvel
