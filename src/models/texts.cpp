/*
 * Looks up texts through one process-wide function pointer and fills numbered placeholders in
 * finished strings.
 */
#include "models/texts.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace quorvel {
namespace {

std::atomic<TextTranslator> Installed{nullptr};

}  // namespace

void SetTextTranslator(TextTranslator Translator) { Installed.store(Translator, std::memory_order_release); }

std::string Tr(const char* Context, const char* Source, const char* Disambiguation) {
  // Loaded once, so the null test and the call use the same pointer even if another thread
  // replaces it.
  const TextTranslator Translator = Installed.load(std::memory_order_acquire);
  return Translator ? Translator(Context, Source, Disambiguation) : std::string(Source);
}

std::string Args(const std::string& Text, std::initializer_list<std::string> Values) {
  const std::vector<std::string> Given(Values);
  std::string Out;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const char Next = I + 1 < Text.size() ? Text[I + 1] : '\0';
    // With two values, %3 stays as written, and %12 is %1 followed by a 2. Inserted values are not
    // scanned again.
    if (Text[I] == '%' && Next >= '1' && Next <= '9' && static_cast<std::size_t>(Next - '1') < Given.size()) {
      Out += Given[static_cast<std::size_t>(Next - '1')];
      ++I;
    } else {
      Out += Text[I];
    }
  }
  return Out;
}

}  // namespace quorvel
