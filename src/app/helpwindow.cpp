/*
 * Builds the guide window and keeps its page, its language list and its links in step.
 * ShowDocument loads a page into the text browser and brings the window forward; the browser hands
 * each clicked link to FollowLink, which loads a local file or passes the address to Opener. The
 * language list calls chooseLanguage, which stores the choice and swaps the page at once, while
 * the window's other texts wait for the next start.
 */
#include "app/helpwindow.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

#include "app/datapaths.h"
#include "app/qtplatform.h"
#include "app/qttranslation.h"

namespace quorvel {

HelpWindow::HelpWindow(HelpOpener& Opener, QWidget* Owner)
    : QDialog(Owner),
      Opener(Opener),
      View(new QTextBrowser(this)),
      Languages(new QComboBox(this)),
      LanguageNote(new QLabel(this)) {
  setObjectName(QStringLiteral("helpWindow"));
  setWindowTitle(QCoreApplication::translate("HelpWindow", "帮助"));
  setModal(false);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinMaxButtonsHint);
  View->setObjectName(QStringLiteral("helpBrowser"));
  // Links are followed here, so that a link out of the guide never replaces the guide with an empty page.
  View->setOpenLinks(false);
  connect(View, &QTextBrowser::anchorClicked, this, &HelpWindow::FollowLink);
  Languages->setObjectName(QStringLiteral("languageList"));
  Languages->addItem(QStringLiteral("中文"), LanguageCode(InterfaceLanguage::Chinese));
  Languages->addItem(QStringLiteral("English"), LanguageCode(InterfaceLanguage::English));
  Languages->setCurrentIndex(InterfaceLanguageInUse() == InterfaceLanguage::English ? 1 : 0);
  auto* caption = new QLabel(QStringLiteral("界面语言 / &Language:"), this);
  caption->setBuddy(Languages);
  LanguageNote->setObjectName(QStringLiteral("languageNote"));
  // Connected only after the list is filled and set: adding the first item already changes the
  // current index, and chooseLanguage would store a language nobody picked.
  connect(Languages, &QComboBox::currentIndexChanged, this, &HelpWindow::chooseLanguage);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(6, 4, 6, 4);
  bar->addWidget(caption);
  bar->addWidget(Languages);
  bar->addWidget(LanguageNote, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(bar);
  layout->addWidget(View);
  resize(720, 560);
}

bool HelpWindow::ShowDocument(const QString& Path) {
  QFile file(Path);
  // Opened only to learn that the file can be read; the browser loads it by itself.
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

void HelpWindow::chooseLanguage(int Item) {
  const auto Chosen = LanguageFromCode(Languages->itemData(Item).toString());
  if (!Chosen) return;
  ChooseInterfaceLanguage(*Chosen);
  // With the window running in Chinese, picking English shows the note and picking 中文 again clears
  // it.
  LanguageNote->setText(*Chosen == InterfaceLanguageInUse()
                            ? QString()
                            : QStringLiteral("重新启动后界面使用此语言 / The window takes it at the next start"));
  const QString Guide = GuidePath(*Chosen);
  if (!Guide.isEmpty() && QFileInfo(Guide).isFile()) {
    View->setSource(QUrl::fromLocalFile(Guide));
    View->moveCursor(QTextCursor::Start);
  }
}

void HelpWindow::FollowLink(const QUrl& Link) {
  // Relative links are resolved against the page on show. toLocalFile leaves out a #fragment, so a
  // jump within the guide passes the file test; a local file that does not exist goes to Opener.
  const QUrl target = View->source().resolved(Link);
  if (target.isLocalFile() && QFileInfo(target.toLocalFile()).isFile()) {
    View->setSource(target);
  } else {
    Opener.Open(target.toString());
  }
}

}  // namespace quorvel
