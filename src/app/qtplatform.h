// qtplatform: the core's platform interfaces implemented with Qt (the message boxes; the picture's canvas
// comes from canvas/imagecanvas.h) and the opener of the links that lead out of the user guide.
#pragma once

#include <string>

#include <QString>

#include "assay/platform.h"
#include "canvas/imagecanvas.h"

class QWidget;

namespace quorvel {

// Modal message boxes owned by a window: plain text, Chinese button texts, a "\r" shown as a line break.
class BoxMessages final : public MessageSink {
 public:
  explicit BoxMessages(QWidget* Owner) : Owner(Owner) {}
  void ShowError(const std::string& Text) override;
  void ShowInfo(const std::string& Caption, const std::string& Text) override;
  bool AskYesNo(const std::string& Caption, const std::string& Text) override;

 private:
  QWidget* Owner;
};

// Opens a link that leads out of the user guide (a web page, a mail address) with the desktop's program;
// false when that was refused. The guide itself is shown in the program's own help window.
class HelpOpener {
 public:
  virtual ~HelpOpener() = default;
  virtual bool Open(const QString& Link) = 0;
};

class DesktopHelpOpener final : public HelpOpener {
 public:
  bool Open(const QString& Link) override;
};

}  // namespace quorvel
