/*
 * Shows the core's messages as modal Qt boxes, opens links through the desktop and gives access to
 * the kept settings. The three BoxMessages methods differ only in icon, caption and buttons and
 * share RunBox, which waits until the box is closed.
 */
#include "app/qtplatform.h"
#include "models/texts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace quorvel {
namespace {

// Pairs go first: with the single "\r" replaced first, "\r\n" would become two line breaks.
QString DisplayText(const std::string& Text) {
  QString text = FromUtf8(Text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// Shows a box with OK, or with Yes and No when YesNo; true when OK or Yes was pressed.
bool RunBox(QWidget* Owner, QMessageBox::Icon Icon, const std::string& Caption, const std::string& Text,
            bool YesNo) {
  KeepFloatFlags keep;
  QMessageBox box(Icon, FromUtf8(Caption), DisplayText(Text), QMessageBox::NoButton, Owner);
  // Otherwise Qt could take a message containing tags for rich text.
  box.setTextFormat(Qt::PlainText);
  if (!YesNo) {
    QPushButton* ok = box.addButton(QCoreApplication::translate("Messages", "确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return true;
  }
  QPushButton* yes = box.addButton(QCoreApplication::translate("Messages", "是(&Y)"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QCoreApplication::translate("Messages", "否(&N)"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  // Esc and closing the window count as No, while Enter answers Yes.
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

}  // namespace

// Each call builds a new object on the same store.
QSettings KeptSettings() { return QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel Calc")); }

void BoxMessages::ShowError(const std::string& Text) {
  RunBox(Owner, QMessageBox::Critical, Tr("Messages", "错误"), Text, false);
}

void BoxMessages::ShowInfo(const std::string& Caption, const std::string& Text) {
  RunBox(Owner, QMessageBox::NoIcon, Caption, Text, false);
}

bool BoxMessages::AskYesNo(const std::string& Caption, const std::string& Text) {
  return RunBox(Owner, QMessageBox::Question, Caption, Text, true);
}

bool DesktopHelpOpener::Open(const QString& Link) { return QDesktopServices::openUrl(QUrl(Link)); }

}  // namespace quorvel
