#include <QApplication>

#include "app/MainUnit.h"
#include "app/appearance.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  quorvel::PrepareApplication(app);
  quorvel::DesktopHelpOpener help;
  quorvel::TMainForm form(help);
  form.show();
  return app.exec();
}
