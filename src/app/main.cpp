#include <QApplication>

#include "app/mainwindow.h"
#include "app/appearance.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  quorvel::PrepareApplication(app);
  quorvel::DesktopHelpOpener help;
  quorvel::MainWindow window(help);
  window.show();
  return app.exec();
}
