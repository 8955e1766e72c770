/*
 * Builds the text of a read error once, at construction, so that what() and Text() say the same,
 * and keeps its parts as separate fields.
 */
#include "plate/readerror.h"

#include <utility>

namespace quorvel {

namespace {

std::string ComposeText(const std::string& File, int Line, int Column, const std::string& Message) {
  std::string Out = File;
  if (Line > 0) {
    if (!Out.empty()) Out += ':';
    Out += std::to_string(Line);
    if (Column > 0) {
      Out += ':';
      Out += std::to_string(Column);
    }
  }
  return Out.empty() ? Message : Out + ": " + Message;
}

}  // namespace

// The base class is initialised first, so ComposeText reads the strings before they are moved
// from.
PlateReadError::PlateReadError(std::string InFile, int InLine, int InColumn, std::string InMessage)
    : std::runtime_error(ComposeText(InFile, InLine, InColumn, InMessage)),
      File(std::move(InFile)),
      Line(InLine),
      Column(InColumn),
      Message(std::move(InMessage)) {}

// Line and Column are only stored here; the text shows the place instead.
PlateReadError::PlateReadError(std::string InFile, std::string InPlace, int InLine, int InColumn, std::string InMessage)
    : std::runtime_error((InFile.empty() ? InPlace : InFile + ":" + InPlace) + ": " + InMessage),
      File(std::move(InFile)),
      Line(InLine),
      Column(InColumn),
      Message(std::move(InMessage)),
      Place(std::move(InPlace)) {}

std::string PlateReadError::Text() const { return what(); }

}  // namespace quorvel
