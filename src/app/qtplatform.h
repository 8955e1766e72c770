// qtplatform: the core's platform interfaces implemented with Qt (the message boxes; the picture's canvas
// and the text conversion come from canvas/imagecanvas.h), the opener of the links that lead out of the user
// guide, and the settings kept between runs.
#pragma once

#include <string>

#include <QSettings>
#include <QString>

#include "assay/platform.h"
#include "canvas/imagecanvas.h"

class QWidget;

namespace quorvel {

// What the program keeps between runs, under its organisation and name: the check boxes' states and the
// recent plate files, the interface's language.
QSettings KeptSettings();
inline constexpr const char* StatsSettingKey = "ShowStatistics";
inline constexpr const char* LogAxisSettingKey = "LogDoseAxis";
inline constexpr const char* RecentFilesSettingKey = "RecentFiles";
inline constexpr const char* LanguageSettingKey = "Language";  // "zh" or "en"; none: the system's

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
