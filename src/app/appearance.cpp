#include "app/appearance.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>

#include "assay/numtext.h"
#include "canvas/imagecanvas.h"

namespace quorvel {

void PrepareApplication(QApplication& App) {
  QApplication::setApplicationName(QStringLiteral("Quorvel Calc"));
  SetDecimalSeparator(QLocale::system().decimalPoint().toStdString());

  App.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  App.setPalette(App.style()->standardPalette());

  // The controls share the picture's font, so the window's picture is the one the batch tool draws.
  QApplication::setFont(PictureFont());
}

QFont SheetFont() {
  QFont font;
  font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("Noto Sans Mono CJK SC"),
                    QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(12);
  return font;
}

}  // namespace quorvel
