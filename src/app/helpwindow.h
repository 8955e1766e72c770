// helpwindow: the user guide in the program's own window. Links inside the guide are followed there;
// links to anything else (web pages, mail) go to the desktop through the help opener. Above the guide, the
// interface's language (中文 or English), in both languages so that either reader finds it; the window's
// texts take it at the next start.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QTextBrowser;
class QUrl;

namespace quorvel {

class HelpOpener;

class HelpWindow final : public QDialog {
  Q_OBJECT
 public:
  // Opener receives the links that lead out of the guide.
  HelpWindow(HelpOpener& Opener, QWidget* Owner);

  // Shows Path (an HTML file) from its top, raises the window and gives it the focus. False when the file
  // cannot be read; the window is then left as it was.
  bool ShowDocument(const QString& Path);

  QTextBrowser& Browser() const { return *View; }

 private:
  void FollowLink(const QUrl& Link);
  // The language list above the guide: the choice is kept for the next start, and the guide in that
  // language is shown at once.
  void chooseLanguage(int Item);

  HelpOpener& Opener;
  QTextBrowser* View;
  QComboBox* Languages;
  QLabel* LanguageNote;
};

}  // namespace quorvel
