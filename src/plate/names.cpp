// plate: the model and transform names shared by the tool's options and the plate files' settings.
#include <array>
#include <string>

#include "assay/numtext.h"
#include "plate/plate.h"

namespace quorvel {

namespace {

constexpr std::array<const char*, 10> ModelNames = {"line", "quadratic", "cubic", "logit-log", "logistic",
                                                    "4pl",  "5pl",       "hill",  "exp",       "spline"};
constexpr std::array<const char*, 7> TransformNames = {"none", "log2", "log10", "square",
                                                       "sqrt", "exp",  "reciprocal"};

// Index of Name (trimmed, any case) in Names, or of the single digit naming that index; -1 otherwise.
template <std::size_t N>
int IndexByName(std::string_view Name, const std::array<const char*, N>& Names) {
  std::string Text(TrimControl(Name));
  for (char& C : Text)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  if (Text.size() == 1 && Text[0] >= '0' && static_cast<std::size_t>(Text[0] - '0') < N) return Text[0] - '0';
  for (std::size_t I = 0; I < N; ++I)
    if (Text == Names[I]) return static_cast<int>(I);
  return -1;
}

}  // namespace

int ModelItemByName(std::string_view Name) { return IndexByName(Name, ModelNames); }
const char* ModelItemName(int Item) { return Item >= 0 && Item < 10 ? ModelNames[Item] : ""; }
int TransformByName(std::string_view Name) { return IndexByName(Name, TransformNames); }
const char* TransformName(int Code) { return Code >= 0 && Code < 7 ? TransformNames[Code] : ""; }

}  // namespace quorvel
