#include "app/appearance.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>

#include "assay/numtext.h"

namespace quorvel {

void PrepareApplication(QApplication& App) {
  QApplication::setApplicationName(QStringLiteral("Quorvel Calc"));
  SetDecimalSeparator(QLocale::system().decimalPoint().toStdString());

  App.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  App.setPalette(App.style()->standardPalette());

  // Without an explicit Simplified Chinese font, Chinese text under LANG=C.UTF-8 comes from the Japanese
  // variant of the CJK family.
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(12);
  QApplication::setFont(font);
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
