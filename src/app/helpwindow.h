// helpwindow: the user guide in the program's own window. Links inside the guide are followed there;
// links to anything else (web pages, mail) go to the desktop through the help opener.
#pragma once

#include <QDialog>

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

  HelpOpener& Opener;
  QTextBrowser* View;
};

}  // namespace quorvel
