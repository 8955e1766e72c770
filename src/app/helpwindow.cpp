#include "app/helpwindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

#include "app/qtplatform.h"

namespace quorvel {

HelpWindow::HelpWindow(HelpOpener& Opener, QWidget* Owner)
    : QDialog(Owner), Opener(Opener), View(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("helpWindow"));
  setWindowTitle(QCoreApplication::translate("HelpWindow", "帮助"));
  setModal(false);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinMaxButtonsHint);
  View->setObjectName(QStringLiteral("helpBrowser"));
  // Links are followed here, so that a link out of the guide never replaces the guide with an empty page.
  View->setOpenLinks(false);
  connect(View, &QTextBrowser::anchorClicked, this, &HelpWindow::FollowLink);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(View);
  resize(720, 560);
}

bool HelpWindow::ShowDocument(const QString& Path) {
  QFile file(Path);
  if (!QFileInfo(Path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
  file.close();
  View->setSource(QUrl::fromLocalFile(QFileInfo(Path).absoluteFilePath()));
  View->moveCursor(QTextCursor::Start);
  View->ensureCursorVisible();
  show();
  raise();
  activateWindow();
  return true;
}

void HelpWindow::FollowLink(const QUrl& Link) {
  const QUrl target = View->source().resolved(Link);
  if (target.isLocalFile() && QFileInfo(target.toLocalFile()).isFile()) {
    View->setSource(target);
  } else {
    Opener.Open(target.toString());
  }
}

}  // namespace quorvel
