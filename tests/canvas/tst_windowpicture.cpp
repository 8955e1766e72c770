// The library's picture against the window's: the same fitted plate gives the same pixels, and the
// picture's font does not depend on the window's application font being set.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/mainwindow.h"
#include "app/appearance.h"
#include "app/sheetgrid.h"
#include "canvas/imagecanvas.h"
#include "canvas/picture.h"
#include "support/dnase.h"
#include "support/pictures.h"

using namespace quorvel;

namespace {

using Standards = QList<QPair<QString, QString>>;

struct NoHelp final : HelpOpener {
  bool Open(const QString&) override { return false; }
};

using quorvel::testing::TextImage;

// The control of type T whose text satisfies Match (captions are stable where object names are not).
template <class T, class F>
T* Find(const QWidget& Form, F Match) {
  for (T* Control : Form.findChildren<T*>())
    if (Match(*Control)) return Control;
  qFatal("control not found");
  return nullptr;
}

}  // namespace

class WindowPictureTest : public QObject {
  Q_OBJECT
  QTemporaryDir Settings;

 private slots:
  void initTestCase() {
    BeforeAppearance = TextImage();
    PrepareApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // The window reads its check boxes from the user's settings (a checked log axis would draw another
    // picture): this program keeps empty settings of its own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(Settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Settings.path());
  }

  void pictureFontIsTheSameWithOrWithoutTheWindowsAppearance() { QCOMPARE(TextImage(), BeforeAppearance); }

  void windowShowsTheLibrarysPicture_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("xTitle");
    QTest::addColumn<Standards>("standards");
    const Standards dnase = testing::DnaseStandardRows<QString, Standards>();
    QTest::newRow("DNase, four-parameter logistic") << 5 << QStringLiteral("剂量 (ng/ml)") << dnase;
    QTest::newRow("line") << 0 << QStringLiteral("X 值")
                          << Standards{{"0", "0.1"}, {"1", "0.3"}, {"2", "0.52"}, {"4", "0.9"}, {"8", "1.7"}};
  }
  void windowShowsTheLibrarysPicture() {
    QFETCH(int, item);
    QFETCH(QString, xTitle);
    QFETCH(Standards, standards);
    NoHelp help;
    MainWindow form(help);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    Find<QComboBox>(form, [](const QComboBox& c) { return c.count() == 10; })->setCurrentIndex(item);
    Find<QLineEdit>(form, [](const QLineEdit& e) { return e.text() == QStringLiteral("X 值"); })->setText(xTitle);
    SheetGrid* grid = form.findChild<SheetGrid*>();
    QVERIFY(grid);
    for (int row = 0; row < standards.size(); ++row) {
      for (int col = 0; col < 2; ++col) {
        grid->setCurrentIndex(grid->model()->index(row, col));
        QLineEdit* editor = grid->Editor();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, col == 0 ? standards[row].first : standards[row].second);
      }
    }
    // A message box would mean the fit failed: close it so the test fails instead of waiting.
    QTimer closer;
    bool boxSeen = false;
    connect(&closer, &QTimer::timeout, [&] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        boxSeen = true;
        box->close();
      }
    });
    closer.start(50);
    QTest::mouseClick(Find<QPushButton>(form, [](const QPushButton& b) { return b.text() == QStringLiteral("回归/拟合(&R)"); }),
                      Qt::LeftButton);
    QVERIFY(!boxSeen);
    QCOMPARE(form.Work().ViewState, 1);

    PanelInputs inputs;
    inputs.XTitle = xTitle.toStdString();
    const double ratio = form.devicePixelRatioF();
    QCOMPARE(form.Picture().devicePixelRatio(), ratio);
    if (ratio == 1) {
      const QImage picture = DrawPlatePicture(form.Work(), inputs);
      QCOMPARE(picture, form.Picture());
      QVERIFY(DrawPlatePicture(form.Work(), inputs, PlotOptions{true}) != form.Picture());
    } else {
      // A scaled screen (run with QT_SCALE_FACTOR=2): the window keeps its layout, and the picture is the
      // library's drawing at the screen's pixel ratio.
      QCOMPARE(form.size(), QSize(627, 457));
      QCOMPARE(form.Picture().size(), QSize(429, 405) * ratio);
      ImageCanvas fine(429, 405, PictureFont(), ratio);
      DrawCurve(form.Work(), inputs, fine);
      QCOMPARE(form.Picture(), fine.Image());
    }
  }

 private:
  QImage BeforeAppearance;
};

QTEST_MAIN(WindowPictureTest)
#include "tst_windowpicture.moc"
