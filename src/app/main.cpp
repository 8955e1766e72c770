#include <QApplication>
#include <QIcon>
#include <QLocale>

#include "app/mainwindow.h"
#include "app/appearance.h"
#include "app/datapaths.h"
#include "app/qttranslation.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  quorvel::PrepareApplication(app);
  quorvel::InstallInterfaceLanguage(app, quorvel::ChosenInterfaceLanguage(QLocale::system()));
  // The desktop finds the program's entry and icon by this name.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(quorvel::DesktopId));
  // Looked up before it is set (isNull resolves it): set unresolved, it never reached the X11 window.
  if (const QIcon icon = QIcon::fromTheme(QString::fromLatin1(quorvel::DesktopId)); !icon.isNull())
    QApplication::setWindowIcon(icon);
  quorvel::DesktopHelpOpener help;
  quorvel::MainWindow window(help);
  window.show();
  return app.exec();
}
