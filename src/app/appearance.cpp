#include "app/appearance.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>

#include "assay/numtext.h"
#include "canvas/imagecanvas.h"

namespace quorvel {
namespace {

// Fusion, with a drop-down list's text reaching 4 pixels further into the arrow's margin: the model list's
// 169 pixels then hold "Logistic曲线拟合2 (四参数)" whole.
class WindowStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  QRect subControlRect(ComplexControl Control, const QStyleOptionComplex* Option, SubControl Part,
                       const QWidget* Widget) const override {
    QRect rect = QProxyStyle::subControlRect(Control, Option, Part, Widget);
    if (Control == CC_ComboBox && Part == SC_ComboBoxEditField) rect.setRight(rect.right() + ComboTextGain);
    return rect;
  }

 private:
  static constexpr int ComboTextGain = 4;
};

}  // namespace

void PrepareApplication(QApplication& App) {
  QApplication::setApplicationName(QStringLiteral("Quorvel Calc"));
  SetDecimalSeparator(QLocale::system().decimalPoint().toStdString());

  App.setStyle(new WindowStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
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
