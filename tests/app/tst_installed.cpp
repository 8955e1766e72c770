// The program as installed: the files it ships are found from its own folder, in the build tree and in an
// installed tree alike, and Qt's own texts (file dialog, standard buttons, context menus) speak the
// interface's language.
//
// The Chinese texts expected here are Qt's translators' (qtbase_zh_CN.qm of Debian's qt6-translations-l10n),
// read from that file's UTF-16 strings: "Look in:" 查找范围：, "File &name:" 文件名称(&N)：, "Cancel" 取消,
// "&Undo" 撤消(&U).
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include "app/datapaths.h"
#include "app/platefiles.h"
#include "app/qttranslation.h"
#include "formdriver.h"

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// An empty tree under a temporary folder; Make creates folders (ending in "/") and files in it.
struct Tree {
  QTemporaryDir Root;
  QString Path(const QString& Relative) const { return QDir::cleanPath(Root.path() + '/' + Relative); }
  void Make(const QStringList& Entries) const {
    for (const QString& entry : Entries) {
      if (entry.endsWith('/')) {
        QVERIFY(QDir().mkpath(Path(entry)));
      } else {
        QVERIFY(QDir().mkpath(QFileInfo(Path(entry)).path()));
        QFile file(Path(entry));
        QVERIFY(file.open(QIODevice::WriteOnly));
      }
    }
  }
};

}  // namespace

class InstalledTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { PrepareTestApplication(); }
  void cleanup() {
    RemoveTranslators();
    QVERIFY(!QApplication::activeModalWidget());
  }

  // The installed layout is the one of the Debian package and of CMake's default install directories:
  // programs in <prefix>/bin, data in <prefix>/share/quorvel-calc.
  void dataFoldersAreFoundBesideTheProgramOrInTheInstalledTree_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");  // relative to the tree; empty: nothing found
    QTest::newRow("build tree: beside the program") << QStringList{"bin/Help/"} << "Help" << "bin/Help";
    QTest::newRow("installed: the guide") << QStringList{"share/quorvel-calc/Help/"} << "Help"
                                          << "share/quorvel-calc/Help";
    QTest::newRow("installed: the samples") << QStringList{"share/quorvel-calc/samples/"} << "samples"
                                            << "share/quorvel-calc/samples";
    QTest::newRow("installed: the translations") << QStringList{"share/quorvel-calc/translations/"}
                                                 << "translations" << "share/quorvel-calc/translations";
    QTest::newRow("both: the one beside the program")
        << QStringList{"bin/Help/", "share/quorvel-calc/Help/"} << "Help" << "bin/Help";
    QTest::newRow("a file of that name is no folder")
        << QStringList{"bin/Help", "share/quorvel-calc/Help/"} << "Help" << "share/quorvel-calc/Help";
    QTest::newRow("another program's data is not ours") << QStringList{"share/other/Help/", "share/Help/"}
                                                        << "Help" << "";
    QTest::newRow("nowhere") << QStringList{"bin/", "share/quorvel-calc/"} << "samples" << "";
  }
  void dataFoldersAreFoundBesideTheProgramOrInTheInstalledTree() {
    QFETCH(QStringList, entries);
    QFETCH(QString, name);
    QFETCH(QString, found);
    Tree tree;
    tree.Make(entries + QStringList{"bin/"});
    QCOMPARE(FindDataDir(name, tree.Path("bin")), found.isEmpty() ? QString() : tree.Path(found));
  }

  // A tree unpacked anywhere works from there: nothing in the lookup is an absolute path of the build.
  void anInstalledTreeCanBeMoved() {
    Tree tree;
    tree.Make({"usr/bin/", "usr/share/quorvel-calc/Help/EIA_Readme.htm"});
    const QString moved = tree.Path("moved");
    QVERIFY(QDir().rename(tree.Path("usr"), moved));
    QCOMPARE(FindDataDir("Help", moved + "/bin"), moved + "/share/quorvel-calc/Help");
  }

  void theInterfaceIsEnglishOnlyOnAnEnglishSystem_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("english");
    QTest::newRow("en_US") << "en_US" << true;
    QTest::newRow("en_GB") << "en_GB" << true;
    QTest::newRow("zh_CN") << "zh_CN" << false;
    QTest::newRow("zh_TW") << "zh_TW" << false;
    QTest::newRow("de_DE") << "de_DE" << false;
    QTest::newRow("C") << "C" << false;
  }
  void theInterfaceIsEnglishOnlyOnAnEnglishSystem() {
    QFETCH(QString, locale);
    QFETCH(bool, english);
    QCOMPARE(InterfaceLanguageFor(QLocale(locale)) == InterfaceLanguage::English, english);
  }

  void anEnglishInterfaceKeepsQtsOwnTexts() {
    QVERIFY(InstallQtTranslation(*QCoreApplication::instance(), InterfaceLanguage::English));
    QVERIFY(QCoreApplication::instance()->findChildren<QTranslator*>().isEmpty());
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
  }

  void theChineseInterfaceHasQtsTextsInChinese() {
    QVERIFY(InstallQtTranslation(*QCoreApplication::instance(), InterfaceLanguage::Chinese));
    const auto translators = QCoreApplication::instance()->findChildren<QTranslator*>();
    QCOMPARE(translators.size(), 1);
    QCOMPARE(QFileInfo(translators[0]->filePath()).fileName(), QStringLiteral("qtbase_zh_CN.qm"));

    // The plate file dialog the window opens.
    QStringList seen;
    OnModal<QFileDialog> look([&seen](QFileDialog& dialog) {
      seen << Control<QLabel>(dialog, "lookInLabel").text() << Control<QLabel>(dialog, "fileNameLabel").text()
           << Control<QDialogButtonBox>(dialog, "buttonBox").button(QDialogButtonBox::Cancel)->text();
      dialog.reject();
    });
    QtFileDialogs dialogs;
    ShownForm f;
    QVERIFY(dialogs.OpenFileName(&f.Form, QDir::tempPath()).isEmpty());
    QCOMPARE(seen, (QStringList{"查找范围：", "文件名称(&N)：", "取消"}));

    // The context menu of the calculator's entry.
    std::unique_ptr<QMenu> menu(Control<QLineEdit>(f.Form, "calculatorInput").createStandardContextMenu());
    QVERIFY(!menu->actions().isEmpty());
    QVERIFY2(menu->actions().first()->text().startsWith(QStringLiteral("撤消(&U)")),
             qPrintable(menu->actions().first()->text()));
  }
};

QTEST_MAIN(InstalledTest)
#include "tst_installed.moc"
