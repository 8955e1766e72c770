#include "app/platefiles.h"

#include <filesystem>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "app/qtplatform.h"
#include "assay/sheet.h"
#include "canvas/imagecanvas.h"
#include "plate/atomicfile.h"

namespace quorvel {
namespace {

constexpr int RecentCount = 8;

// File names go to the system as it spells them, which need not be UTF-8.
std::string SystemName(const QString& File) { return QFile::encodeName(File).toStdString(); }

bool SamePanel(const PanelInputs& A, const PanelInputs& B) {
  return A.ModelItem == B.ModelItem && A.GeneralForm == B.GeneralForm && A.ConstTerm == B.ConstTerm &&
         A.SubtractBackground == B.SubtractBackground && A.BackgroundText == B.BackgroundText &&
         A.XTransform == B.XTransform && A.YTransform == B.YTransform && A.XTitle == B.XTitle &&
         A.YTitle == B.YTitle;
}

// The first local CSV, TSV or text file among dropped URLs; empty when there is none.
QString DroppedPlateFile(const QMimeData* Mime) {
  if (!Mime || !Mime->hasUrls()) return {};
  for (const QUrl& Url : Mime->urls()) {
    if (!Url.isLocalFile()) continue;
    const QString Suffix = QFileInfo(Url.toLocalFile()).suffix().toLower();
    if (Suffix == QLatin1String("csv") || Suffix == QLatin1String("tsv") || Suffix == QLatin1String("txt"))
      return Url.toLocalFile();
  }
  return {};
}

}  // namespace

QString QtFileDialogs::OpenFileName(QWidget* Owner, const QString& Folder) {
  KeepFloatFlags Keep;
  return QFileDialog::getOpenFileName(Owner, QStringLiteral("打开板文件"), Folder,
                                      QStringLiteral("板文件 (*.csv *.tsv *.txt);;所有文件 (*)"));
}

QString QtFileDialogs::SaveFileName(QWidget* Owner, const QString& Suggested) {
  KeepFloatFlags Keep;
  return QFileDialog::getSaveFileName(Owner, QStringLiteral("保存板文件"), Suggested,
                                      QStringLiteral("CSV 板文件 (*.csv);;所有文件 (*)"));
}

int QtFileDialogs::ChoosePlate(QWidget* Owner, const QString& File, const QStringList& Items) {
  KeepFloatFlags Keep;
  QInputDialog Dialog(Owner);
  Dialog.setWindowTitle(QStringLiteral("选择板"));
  Dialog.setLabelText(QStringLiteral("文件 %1 中有 %2 个板, 请选择要打开的板:").arg(File).arg(Items.size()));
  Dialog.setComboBoxItems(Items);
  Dialog.setComboBoxEditable(false);
  Dialog.setOkButtonText(QStringLiteral("确定"));
  Dialog.setCancelButtonText(QStringLiteral("取消"));
  if (Dialog.exec() != QDialog::Accepted) return -1;
  return static_cast<int>(Items.indexOf(Dialog.textValue()));
}

PlateFiles::PlateFiles(QWidget& Form, Workspace& W, MessageSink& Messages, std::function<PanelInputs()> ReadPanel,
                       std::function<void(const PanelInputs&)> ShowOpened)
    : QObject(&Form),
      Form(Form),
      W(W),
      Messages(Messages),
      ReadPanel(std::move(ReadPanel)),
      ShowOpened(std::move(ShowOpened)),
      BaseTitle(Form.windowTitle()) {
  Form.setAcceptDrops(true);
  // A file dropped on any control of the window: the line edits would otherwise take its name as text.
  qApp->installEventFilter(this);
  Saved = Current();
}

PlateFiles::~PlateFiles() { qApp->removeEventFilter(this); }

PlateFiles::Snapshot PlateFiles::Current() const {
  return Snapshot{W.Grid, ReadPanel(), W.XFromYEntries, W.YFromXEntries, W.XFromYDilutions};
}

bool PlateFiles::SameAsSaved() const {
  return W.Grid == Saved.Grid && W.XFromYEntries == Saved.XFromY && W.YFromXEntries == Saved.YFromX &&
         W.XFromYDilutions == Saved.Dilutions && SamePanel(ReadPanel(), Saved.Inputs);
}

bool PlateFiles::Unsaved() const {
  const bool Something = !Path.isEmpty() || LastUsedRow(W.Grid) > 0 || !W.XFromYEntries.empty() ||
                         !W.YFromXEntries.empty();
  return Something && !SameAsSaved();
}

void PlateFiles::RefreshTitle() {
  const bool Mark = Unsaved();
  if (Path.isEmpty() && !Mark) {
    Form.setWindowTitle(BaseTitle);
    return;
  }
  QString Name = Path.isEmpty() ? QStringLiteral("未命名") : QFileInfo(Path).fileName();
  if (!PlateName.isEmpty()) Name += QStringLiteral(" [%1]").arg(PlateName);
  Form.setWindowTitle(Name + (Mark ? QStringLiteral("*") : QString()) + QStringLiteral(" - ") + BaseTitle);
}

bool PlateFiles::MayLeave(Leaving Why) {
  if (!Unsaved()) return true;
  const QString What = Path.isEmpty() ? QStringLiteral("数据表中的内容尚未保存.")
                                      : QStringLiteral("对 %1 的修改尚未保存.").arg(QFileInfo(Path).fileName());
  QString Caption, Question;
  switch (Why) {
    case Leaving::Quit:
      Caption = QStringLiteral("退出");
      Question = QString::fromUtf8(QuitQuestion);
      break;
    case Leaving::Open:
      Caption = QStringLiteral("打开");
      Question = QStringLiteral("您确定要放弃这些修改, 打开另一个文件吗?");
      break;
    case Leaving::Clear:
      Caption = QStringLiteral("清除");
      Question = QStringLiteral("您确定要清除吗?");
      break;
  }
  QAbstractButton* Clicked = nullptr;
  QPushButton* SaveFirst = nullptr;
  QPushButton* Yes = nullptr;
  {
    KeepFloatFlags Keep;
    QMessageBox Box(QMessageBox::Question, Caption, What + QLatin1Char('\n') + Question, QMessageBox::NoButton,
                    &Form);
    Box.setTextFormat(Qt::PlainText);
    SaveFirst = Box.addButton(QStringLiteral("先保存(&S)"), QMessageBox::AcceptRole);
    Yes = Box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
    QPushButton* No = Box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
    Box.setDefaultButton(SaveFirst);
    Box.setEscapeButton(No);
    Box.exec();
    Clicked = Box.clickedButton();
  }
  if (Clicked == SaveFirst) return Save();
  return Clicked == Yes;
}

bool PlateFiles::Open() {
  if (!MayLeave(Leaving::Open)) return false;
  const QString File = Dialogs->OpenFileName(&Form, StartFolder());
  return !File.isEmpty() && ReadAndShow(File);
}

bool PlateFiles::OpenFile(const QString& File) { return MayLeave(Leaving::Open) && ReadAndShow(File); }

bool PlateFiles::Save() { return Path.isEmpty() ? SaveAs() : WriteTo(Path); }

bool PlateFiles::SaveAs() {
  QString Suggested = Path;
  if (Suggested.isEmpty()) {
    QString Name = Keep.PlateName.empty() || Keep.NamedByFile ? QStringLiteral("未命名") : FromUtf8(Keep.PlateName);
    Name.replace(QLatin1Char('/'), QLatin1Char('_'));
    Suggested = StartFolder() + QLatin1Char('/') + Name + QStringLiteral(".csv");
  }
  QString File = Dialogs->SaveFileName(&Form, Suggested);
  if (File.isEmpty()) return false;
  if (QFileInfo(File).suffix().isEmpty()) File += QStringLiteral(".csv");
  return WriteTo(File);
}

bool PlateFiles::ReadAndShow(const QString& File) {
  const std::string Name = SystemName(File);
  PlateFile Source;
  try {
    Source = ReadPlateFile(Name);
  } catch (const PlateReadError& Error) {
    if (!QFileInfo::exists(File)) Forget(QFileInfo(File).absoluteFilePath());
    Messages.ShowError("不能打开文件:\r" + Error.Text());
    return false;
  } catch (const std::exception& Error) {
    Messages.ShowError("不能打开文件:\r" + Name + ": " + Error.what());
    return false;
  }
  std::size_t Index = 0;
  if (Source.Plates.size() > 1) {
    QStringList Items;
    for (const Plate& P : Source.Plates)
      Items << QStringLiteral("%1    (%2 孔)").arg(FromUtf8(P.Name)).arg(P.Wells.size());
    const int Chosen = Dialogs->ChoosePlate(&Form, QFileInfo(File).fileName(), Items);
    if (Chosen < 0 || Chosen >= static_cast<int>(Source.Plates.size())) return false;
    Index = static_cast<std::size_t>(Chosen);
  }
  WindowPlate Shown;
  std::string Problem;
  if (!PlateToWindow(Source, Index, Shown, Problem)) {
    Messages.ShowError("不能打开文件:\r" + Problem);
    return false;
  }
  W.Grid = std::move(Shown.Grid);
  W.XFromYEntries = std::move(Shown.XFromYEntries);
  W.XFromYDilutions = std::move(Shown.XFromYDilutions);
  W.YFromXEntries = std::move(Shown.YFromXEntries);
  W.CalcRows.clear();
  ShowOpened(Shown.Inputs);
  Keep = std::move(Shown.Keep);
  Path = QFileInfo(File).absoluteFilePath();
  PlateName = Source.Plates.size() > 1 ? FromUtf8(Keep.PlateName) : QString();
  Saved = Current();
  Remember(Path);
  RefreshTitle();
  return true;
}

bool PlateFiles::WriteTo(const QString& File) {
  const std::string Name = SystemName(File);
  const std::string Stem = std::filesystem::path(Name).stem().string();
  std::string Text, Problem;
  std::vector<std::string> Skipped;
  if (!WindowToPlateText(W, ReadPanel(), Keep, Stem, Text, Problem, Skipped)) {
    Messages.ShowError(Problem);
    return false;
  }
  try {
    WriteFileAtomically(Name, Text);
  } catch (const std::exception& Error) {
    Messages.ShowError(std::string("不能保存文件:\r") + Error.what());
    return false;
  }
  if (Keep.PlateName.empty() || Keep.NamedByFile) {
    Keep.PlateName = Stem;
    Keep.NamedByFile = true;
  }
  Path = QFileInfo(File).absoluteFilePath();
  Saved = Current();
  Remember(Path);
  RefreshTitle();
  if (!Skipped.empty()) {
    std::string List;
    for (const std::string& Entry : Skipped) List += (List.empty() ? "" : "  ") + Entry;
    Messages.ShowInfo("保存", "计算器中的下列输入不是有效的数字, 没有写入文件:\r" + List);
  }
  return true;
}

QStringList PlateFiles::RecentFiles() const {
  return KeptSettings().value(QString::fromLatin1(RecentFilesSettingKey)).toStringList();
}

void PlateFiles::Remember(const QString& File) {
  QStringList Files = RecentFiles();
  Files.removeAll(File);
  Files.prepend(File);
  while (Files.size() > RecentCount) Files.removeLast();
  KeptSettings().setValue(QString::fromLatin1(RecentFilesSettingKey), Files);
}

void PlateFiles::Forget(const QString& File) {
  QStringList Files = RecentFiles();
  if (Files.removeAll(File) > 0) KeptSettings().setValue(QString::fromLatin1(RecentFilesSettingKey), Files);
}

void PlateFiles::FillRecentMenu(QMenu& Recent) {
  Recent.clear();
  const QStringList Files = RecentFiles();
  if (Files.isEmpty()) Recent.addAction(QStringLiteral("(没有最近打开的文件)"))->setEnabled(false);
  for (qsizetype I = 0; I < Files.size(); ++I) {
    QString Shown = QDir::toNativeSeparators(Files[I]);
    Shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const QString File = Files[I];
    QAction* Action = Recent.addAction(QStringLiteral("&%1 %2").arg(I + 1).arg(Shown));
    connect(Action, &QAction::triggered, this, [this, File] { OpenFile(File); });
  }
  if (Files.isEmpty()) return;
  Recent.addSeparator();
  connect(Recent.addAction(QStringLiteral("清除最近文件列表")), &QAction::triggered, this,
          [] { KeptSettings().remove(QString::fromLatin1(RecentFilesSettingKey)); });
}

QString PlateFiles::StartFolder() const {
  if (!Path.isEmpty()) return QFileInfo(Path).absolutePath();
  const QStringList Files = RecentFiles();
  if (!Files.isEmpty()) return QFileInfo(Files.first()).absolutePath();
  return QDir::homePath();
}

bool PlateFiles::eventFilter(QObject* Watched, QEvent* Event) {
  const QEvent::Type Type = Event->type();
  if (Type != QEvent::DragEnter && Type != QEvent::DragMove && Type != QEvent::Drop) return false;
  auto* Target = qobject_cast<QWidget*>(Watched);
  if (!Target || (Target != &Form && !Form.isAncestorOf(Target))) return false;
  auto& Drop = static_cast<QDropEvent&>(*Event);
  const QString File = DroppedPlateFile(Drop.mimeData());
  if (File.isEmpty()) return false;
  Drop.acceptProposedAction();
  // Opened once the drop has ended: the questions and messages must not hold the other program's drag.
  if (Type == QEvent::Drop) QMetaObject::invokeMethod(this, [this, File] { OpenFile(File); }, Qt::QueuedConnection);
  return true;
}

}  // namespace quorvel
