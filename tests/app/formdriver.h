// formdriver: helpers that drive the real forms under offscreen Qt the way a user does, and answer the
// modal boxes they open.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>

#include "app/mainwindow.h"
#include "app/platefiles.h"
#include "app/appearance.h"
#include "app/platefiles.h"
#include "app/qtplatform.h"
#include "app/sheetgrid.h"
#include "assay/sheet.h"

namespace quorvel::testing {

// The window keeps its check boxes' states in the user's settings: a test program keeps its own in a folder
// of its own, never the user's.
inline void PrepareTestApplication() {
  PrepareApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
  QStandardPaths::setTestModeEnabled(true);
  static QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
}

// The settings the window reads at start, emptied: every form starts as on a first run.
inline bool ForgetSettings() {
  KeptSettings().clear();
  return true;
}

// The guide (and other pages beside it) written into Help beside the test program for one test; what lay
// there before is put back afterwards.
struct GuideBesideProgram {
  QString Dir = QCoreApplication::applicationDirPath() + QStringLiteral("/Help");
  QString Path = Dir + QStringLiteral("/EIA_Readme.htm");
  QMap<QString, QByteArray> Before;
  QStringList Written;

  explicit GuideBesideProgram(const QByteArray& Html) { Write(QStringLiteral("EIA_Readme.htm"), Html); }
  void Write(const QString& Name, const QByteArray& Html) {
    QDir().mkpath(Dir);
    QFile file(Dir + '/' + Name);
    if (file.open(QIODevice::ReadOnly)) Before.insert(file.fileName(), file.readAll());
    file.close();
    if (!file.open(QIODevice::WriteOnly) || file.write(Html) != Html.size()) qFatal("cannot write %s", qPrintable(Name));
    Written << file.fileName();
  }
  ~GuideBesideProgram() {
    for (const QString& name : Written) {
      QFile::remove(name);
      if (Before.contains(name)) {
        QFile file(name);
        if (file.open(QIODevice::WriteOnly)) file.write(Before[name]);
      }
    }
  }
};

// Removes every translator the application has (Qt's and the program's), back to the source texts.
inline void RemoveTranslators() {
  for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
}

// The child control of that name; aborts the test program when there is none.
template <class T>
T& Control(const QWidget& Form, const char* Name) {
  T* control = Form.findChild<T*>(QString::fromLatin1(Name));
  if (!control) qFatal("no control %s", Name);
  return *control;
}

// Records the links that would leave the user guide instead of opening anything.
struct RecordingOpener final : HelpOpener {
  QStringList Opened;
  bool Result = true;
  bool Open(const QString& Link) override {
    Opened << Link;
    return Result;
  }
};

struct SeenBox {
  QString Title, Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QStringList Buttons;
  QString DefaultButton;
};

// While alive, answers every message box that opens: records it, then presses the button whose text is
// next in Answers, or the default button once they run out.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(QStringList Answers = {}) : Answers(std::move(Answers)) {
    QObject::connect(&Poll, &QTimer::timeout, [this] { Answer(); });
    Poll.start(10);
  }
  QList<SeenBox> Seen;

 private:
  void Answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == Last || !box->isVisible()) return;
    Last = box;
    SeenBox seen{box->windowTitle(), box->text(), box->icon(), {}, {}};
    QAbstractButton* press = box->defaultButton();
    const QString wanted = Answers.isEmpty() ? QString() : Answers.takeFirst();
    for (QAbstractButton* button : box->buttons()) {
      seen.Buttons << button->text();
      if (button->text() == wanted) press = button;
    }
    if (box->defaultButton()) seen.DefaultButton = box->defaultButton()->text();
    Seen << seen;
    if (press) press->click();
  }

  QStringList Answers;
  QTimer Poll;
  QPointer<QMessageBox> Last;
};

// Runs Action once on the first modal dialog of type Dialog that opens while this object lives.
template <class Dialog>
class OnModal {
 public:
  explicit OnModal(std::function<void(Dialog&)> Action) : Action(std::move(Action)) {
    QObject::connect(&Poll, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible() || Done.contains(dialog)) return;
      Done << dialog;
      this->Action(*dialog);
    });
    Poll.start(10);
  }
  int Count() const { return static_cast<int>(Done.size()); }

 private:
  std::function<void(Dialog&)> Action;
  QTimer Poll;
  QList<QPointer<Dialog>> Done;
};

// Types Text into a line editor key by key, replacing what it held (an empty text deletes it).
inline void TypeOver(QLineEdit& Editor, const QString& Text) {
  Editor.selectAll();
  if (Text.isEmpty()) {
    QTest::keyClick(&Editor, Qt::Key_Delete);
  } else {
    QTest::keyClicks(&Editor, Text);
  }
}


// The main window, shown and active, with a recording help opener.
struct ShownForm {
  RecordingOpener Help;
  bool FirstRun = ForgetSettings();
  MainWindow Form{Help};
  ShownForm() {
    Form.show();
    if (!QTest::qWaitForWindowActive(&Form)) qFatal("the main window did not become active");
  }
  const Workspace& W() const { return Form.Work(); }
  SheetGrid& Grid() const { return Control<SheetGrid>(Form, "sheet"); }
  QPushButton& Button(const char* Name) const { return Control<QPushButton>(Form, Name); }
  QString Cell(int Col, int Row) const { return FromUtf8(W().Grid.Cell(Col, Row)); }

  // Makes (Col, Row) the current cell and returns its open editor.
  QLineEdit* EditCell(int Col, int Row) const {
    Grid().setCurrentIndex(Grid().model()->index(Row - 1, Col - 1));
    return Grid().Editor();
  }
  // Types Text into the cell's editor, replacing what it held.
  void TypeCell(int Col, int Row, const QString& Text) const {
    QLineEdit* editor = EditCell(Col, Row);
    if (!editor) qFatal("no cell editor at %d, %d", Col, Row);
    TypeOver(*editor, Text);
  }
  // Types the standards into rows 1.. (X, Y).
  void TypeStandards(const std::vector<std::pair<QString, QString>>& Rows) const {
    int row = 1;
    for (const auto& [x, y] : Rows) {
      TypeCell(1, row, x);
      TypeCell(2, row, y);
      ++row;
    }
  }
  // Types the standards and clicks the fit button; true when the curve is shown.
  bool FitStandards(const std::vector<std::pair<QString, QString>>& Rows) const {
    TypeStandards(Rows);
    Button("fitButton").click();
    return W().ViewState == 1;
  }
  void ChooseModel(int Item) const { Control<QComboBox>(Form, "modelList").setCurrentIndex(Item); }
  void ClickRowNumber(int Row, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers Keys = {}) const {
    QHeaderView& header = *Grid().verticalHeader();
    Grid().scrollTo(Grid().model()->index(Row - 1, 0));
    const QPoint at(header.width() / 2, header.sectionViewportPosition(Row - 1) + header.sectionSize(Row - 1) / 2);
    QTest::mouseClick(header.viewport(), Button, Keys, at);
  }
};

// Stands in for the file dialogs: answers from queues, records what was asked. The questions of a reader's
// export (layout, sheet, reference) go to Qt's own dialogs, which a test answers as a user would.
struct FakeDialogs final : FileDialogs {
  QStringList OpenAnswers, SaveAnswers;
  QList<int> PlateAnswers;
  int OpenCalls = 0, SaveCalls = 0;
  QString SaveSuggested;
  QStringList PlateItems;
  QtFileDialogs Real;
  QString OpenFileName(QWidget*, const QString&) override {
    ++OpenCalls;
    return OpenAnswers.isEmpty() ? QString() : OpenAnswers.takeFirst();
  }
  QString SaveFileName(QWidget*, const QString& Suggested) override {
    ++SaveCalls;
    SaveSuggested = Suggested;
    return SaveAnswers.isEmpty() ? QString() : SaveAnswers.takeFirst();
  }
  int ChoosePlate(QWidget*, const QString&, const QStringList& Items) override {
    PlateItems = Items;
    return PlateAnswers.isEmpty() ? -1 : PlateAnswers.takeFirst();
  }
  QString LayoutFileName(QWidget* Owner, const QString& Export, const QString& Suggested) override {
    return Real.LayoutFileName(Owner, Export, Suggested);
  }
  int ChooseSheet(QWidget* Owner, const QString& File, const QStringList& Sheets) override {
    return Real.ChooseSheet(Owner, File, Sheets);
  }
  int ChooseReference(QWidget* Owner, const QString& File, const QStringList& Wavelengths,
                      const QString& Reference) override {
    return Real.ChooseReference(Owner, File, Wavelengths, Reference);
  }
};

// The main window with the fake dialogs in place of Qt's.
struct FileForm : ShownForm {
  FakeDialogs Dialogs;
  PlateFiles& Files = *Form.findChild<PlateFiles*>();
  FileForm() { Files.SetDialogs(Dialogs); }
  void OpenWith(const QString& Path) {
    Dialogs.OpenAnswers << Path;
    Control<QToolButton>(Form, "openButton").click();
  }
  QString Text(const char* Name) const { return Control<QLineEdit>(Form, Name).text(); }
};

// While alive, answers the layout question of every export opened: chooses the next of Layouts (an empty
// name or none left: cancels) and records the dialog's title, the folder it opened in and the file it proposed.
class LayoutAnswerer {
 public:
  explicit LayoutAnswerer(QStringList Layouts) : Layouts(std::move(Layouts)) {}
  QStringList Titles, Folders, Proposed;

 private:
  QStringList Layouts;
  OnModal<QFileDialog> Answer{[this](QFileDialog& Dialog) {
    Titles << Dialog.windowTitle();
    Folders << Dialog.directory().absolutePath();
    const QStringList Selected = Dialog.selectedFiles();
    Proposed << (Selected.isEmpty() ? QString() : Selected.first());
    const QString Layout = Layouts.isEmpty() ? QString() : Layouts.takeFirst();
    if (Layout.isEmpty()) {
      Dialog.reject();
      return;
    }
    // Typed whole into the name field, as a user may: the dialog learns of a folder's files in a thread of
    // its own, and a name it has not seen yet would be refused.
    auto* name = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) qFatal("the file dialog has no name field");
    name->setText(QFileInfo(Layout).absoluteFilePath());
    QMetaObject::invokeMethod(&Dialog, "accept");
  }};
};

inline QByteArray ReadAll(const QString& Path) {
  QFile file(Path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline QString Write(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes) {
  const QString path = Dir.filePath(Name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size()) qFatal("cannot write %s", qPrintable(path));
  return path;
}

}  // namespace quorvel::testing
