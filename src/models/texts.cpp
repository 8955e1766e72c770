#include "models/texts.h"

#include <atomic>

namespace quorvel {
namespace {

std::atomic<TextTranslator> Installed{nullptr};

}  // namespace

void SetTextTranslator(TextTranslator Translator) { Installed.store(Translator, std::memory_order_release); }

std::string Tr(const char* Context, const char* Source) {
  const TextTranslator Translator = Installed.load(std::memory_order_acquire);
  return Translator ? Translator(Context, Source) : std::string(Source);
}

}  // namespace quorvel
