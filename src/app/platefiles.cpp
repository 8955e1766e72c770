/*
 * Moves plates between files and the window's Workspace and panel, and tells whether the work
 * differs from what was last opened or saved. An open asks about unsaved work, reads the file as
 * plate text or as a reader's export, lets the user pick one of several plates, and only then
 * replaces the Workspace and takes a new snapshot. A save turns Workspace, panel and the kept rest
 * of the file (Keep) into text and renews the snapshot. Path is the file that saves go to and
 * Export the opened export: an open fills one and empties the other, a save fills Path.
 */
#include "app/platefiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include <QCoreApplication>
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
#include "assay/numtext.h"
#include "assay/sheet.h"
#include "canvas/imagecanvas.h"
#include "models/texts.h"
#include "plate/atomicfile.h"
#include "plate/layout.h"
#include "plate/xlsxtable.h"

namespace quorvel {
namespace {

constexpr int RecentCount = 8;
// The layouts proposed for exports: one per export folder, the most recent first.
constexpr const char* ExportLayoutsKey = "ExportLayouts";
constexpr int RememberedLayoutCount = 16;
// The most notes a message lists; the rest are counted.
constexpr std::size_t ShownNotes = 12;

// File names go to the system as it spells them, which need not be UTF-8.
std::string SystemName(const QString& File) { return QFile::encodeName(File).toStdString(); }

// Part of the unsaved-work test: a panel field that is not compared here can change without the
// title's star or the question before the work is lost.
bool SamePanel(const PanelInputs& A, const PanelInputs& B) {
  return A.ModelItem == B.ModelItem && A.GeneralForm == B.GeneralForm && A.ConstTerm == B.ConstTerm &&
         A.SubtractBackground == B.SubtractBackground && A.BackgroundText == B.BackgroundText &&
         A.XTransform == B.XTransform && A.YTransform == B.YTransform && A.XTitle == B.XTitle &&
         A.YTitle == B.YTitle;
}

// The first local CSV, TSV, text or xlsx file among dropped URLs; empty when there is none.
QString DroppedPlateFile(const QMimeData* Mime) {
  // The empty result makes eventFilter leave the drop to the control under it. Only the last
  // suffix counts, in any case: "run.CSV" is taken, "run.csv.bak" is not.
  if (!Mime || !Mime->hasUrls()) return {};
  for (const QUrl& Url : Mime->urls()) {
    if (!Url.isLocalFile()) continue;
    const QString Suffix = QFileInfo(Url.toLocalFile()).suffix().toLower();
    if (Suffix == QLatin1String("csv") || Suffix == QLatin1String("tsv") || Suffix == QLatin1String("txt") ||
        Suffix == QLatin1String("xlsx"))
      return Url.toLocalFile();
  }
  return {};
}

// Both names lead to the same file (or would, for a file not there yet).
bool SameFile(const QString& A, const QString& B) {
  // Canonical paths resolve links and "..", but they are empty for a file that does not exist; so
  // they are compared only when both files exist, and the absolute spellings otherwise.
  const QFileInfo First(A), Second(B);
  if (First.exists() && Second.exists()) return First.canonicalFilePath() == Second.canonicalFilePath();
  return First.absoluteFilePath() == Second.absoluteFilePath();
}

// A plate's name as a file name: characters that some systems refuse in names replaced.
QString FileNameOf(QString Name) {
  // "A/B: 1" becomes "A_B_ 1". Trimming comes after the replacement, and a name of nothing but
  // blanks becomes the default name.
  for (const QChar Refused : QStringLiteral("/\\:*?\"<>|")) Name.replace(Refused, QLatin1Char('_'));
  Name = Name.trimmed();
  return Name.isEmpty() ? QCoreApplication::translate("PlateFiles", "未命名") : Name;
}

// The wavelength a reading block's labels give: the nearest label line above the block that names exactly
// one ("450 nm", "OD 630nm", "Read 2: 630 nm") or is a wavelength alone ("630"), with that line, which names
// the block when it is the reference.
struct BlockWavelength {
  int Nanometres = 0;  // 0: none
  std::string Label;
};

// Counts the "nm" marks with a three- or four-digit number before them and leaves the last such
// number in Found, which stays untouched when the count is 0. "OD 630nm" gives 1 and 630; "450 nm
// / 630 nm" gives 2 and 630, so the caller must check the count before it uses Found.
int WavelengthsIn(std::string_view Line, int& Found) {
  int Count = 0;
  const std::string Lower = LowerAscii(Line);
  for (std::size_t At = Lower.find("nm"); At != std::string::npos; At = Lower.find("nm", At + 2)) {
    // A letter after "nm" makes it part of a longer word: "450 nmol" is not a wavelength.
    if (At + 2 < Lower.size() && std::isalpha(static_cast<unsigned char>(Lower[At + 2]))) continue;
    std::size_t End = At;
    while (End > 0 && Lower[End - 1] == ' ') --End;
    std::size_t Begin = End;
    while (Begin > 0 && std::isdigit(static_cast<unsigned char>(Lower[Begin - 1]))) --Begin;
    // The length limit also keeps std::stoi within int. Digits after a point or comma are the tail
    // of a decimal number: the 450 of "0.450 nm" is passed over.
    if (End - Begin < 3 || End - Begin > 4 || (Begin > 0 && (Lower[Begin - 1] == '.' || Lower[Begin - 1] == ','))) continue;
    Found = std::stoi(Lower.substr(Begin, End - Begin));
    ++Count;
  }
  return Count;
}

// Walks the labels from the last to the first and returns at the first usable one. A line without
// exactly one wavelength does not end the search; the next label is tried.
BlockWavelength WavelengthOf(const ReadingBlock& Block) {
  for (auto Label = Block.Labels.rbegin(); Label != Block.Labels.rend(); ++Label) {
    const std::string_view Line = TrimControl(*Label);
    int Nanometres = 0;
    if (Line.size() >= 3 && Line.size() <= 4 && std::all_of(Line.begin(), Line.end(), [](char C) { return C >= '0' && C <= '9'; }))
      Nanometres = std::stoi(std::string(Line));
    else if (WavelengthsIn(Line, Nanometres) != 1)
      Nanometres = 0;
    // The range also sorts out bare numbers that only look like a wavelength: a line "2024" has
    // four digits but is passed over, and the search goes on. The 0 set above for an ambiguous
    // line fails here too.
    if (Nanometres >= 200 && Nanometres <= 1100) return {Nanometres, std::string(Line)};
  }
  return {};
}

// The reference a reader's export may want: when its blocks are read at two or more wavelengths, the
// longest (the reference wavelength of a colorimetric assay: 570, 620, 630, 650 nm) and the others.
struct ReferenceOffer {
  std::vector<int> Wavelengths;  // ascending
  std::string Label;             // the reference blocks' label
};

// The map sorts by wavelength and keeps the label of the first block seen at each. Blocks at 630,
// 450 and 450 give the wavelengths 450, 630 and the label of the 630 block. With fewer than two
// wavelengths the offer stays empty, which ReadExportAsking takes as nothing to ask.
ReferenceOffer OfferedReference(const GridFile& Grid) {
  ReferenceOffer Offer;
  std::map<int, std::string> Seen;
  for (const ReadingBlock& Block : Grid.Blocks) {
    const BlockWavelength W = WavelengthOf(Block);
    if (W.Nanometres > 0) Seen.try_emplace(W.Nanometres, W.Label);
  }
  if (Seen.size() < 2) return Offer;
  for (const auto& [Nanometres, Label] : Seen) Offer.Wavelengths.push_back(Nanometres);
  Offer.Label = Seen.rbegin()->second;
  return Offer;
}

// A "reference" line with a blank value counts as none, so the question is still put.
bool NamesReference(const std::vector<std::pair<std::string, std::string>>& Settings) {
  for (const auto& [Key, Value] : Settings)
    if (Key == "reference" && !TrimControl(Value).empty()) return true;
  return false;
}

// Settings that say how an export becomes plates: done once it is opened, and meaningless (or wrong: the
// reference would be subtracted twice) in the plate file a save writes.
void DropExportSettings(SettingLines& Settings) {
  std::erase_if(Settings, [](const auto& Setting) { return Setting.first == "layout" || Setting.first == "reference"; });
}

// Gives a file or a folder, and LayoutFileName handles both: the layout last used for this folder
// if it is still there, otherwise the folder itself as the place to start looking.
QString RememberedLayout(const QString& Folder) {
  QSettings Kept = KeptSettings();
  const int Count = Kept.beginReadArray(QString::fromLatin1(ExportLayoutsKey));
  QString Layout;
  for (int I = 0; I < Count && Layout.isEmpty(); ++I) {
    Kept.setArrayIndex(I);
    if (Kept.value(QStringLiteral("folder")).toString() == Folder) Layout = Kept.value(QStringLiteral("layout")).toString();
  }
  Kept.endArray();
  return QFileInfo(Layout).isFile() ? Layout : Folder;
}

// The new pair goes first and the others follow in their old order, without the folder's former
// entry. Once 16 pairs are reached the rest, the least recent, fall away.
void RememberLayout(const QString& Folder, const QString& Layout) {
  QSettings Kept = KeptSettings();
  QList<std::pair<QString, QString>> Pairs{{Folder, Layout}};
  const int Count = Kept.beginReadArray(QString::fromLatin1(ExportLayoutsKey));
  for (int I = 0; I < Count; ++I) {
    Kept.setArrayIndex(I);
    const QString Other = Kept.value(QStringLiteral("folder")).toString();
    if (Other != Folder && Pairs.size() < RememberedLayoutCount)
      Pairs.append({Other, Kept.value(QStringLiteral("layout")).toString()});
  }
  // The array must be closed before the removal: while it is open, keys are taken relative to it.
  Kept.endArray();
  // Removed as a whole before the rewrite, so that no higher-numbered entry of a longer old list
  // stays in the settings.
  Kept.remove(QString::fromLatin1(ExportLayoutsKey));
  Kept.beginWriteArray(QString::fromLatin1(ExportLayoutsKey), static_cast<int>(Pairs.size()));
  for (int I = 0; I < Pairs.size(); ++I) {
    Kept.setArrayIndex(I);
    Kept.setValue(QStringLiteral("folder"), Pairs[I].first);
    Kept.setValue(QStringLiteral("layout"), Pairs[I].second);
  }
  Kept.endArray();
}

// The notes of an export as one message: each without the export's path (the message names the file once).
std::string NotesText(const std::string& File, const std::string& Shown, const std::vector<std::string>& Notes) {
  std::string Text = Tr("PlateFiles", "打开 ") + Shown + Tr("PlateFiles", " 时有下列说明 (布局中没有的孔不读入; 读数是读板仪的标记, 如 OVRFLW, 的孔不参加拟合):");
  // With 15 notes, 12 are listed and the closing line counts the other 3.
  for (std::size_t I = 0; I < Notes.size() && I < ShownNotes; ++I) {
    std::string_view Note = Notes[I];
    // The 2 is the length of the ": " after the path. File must be spelled as the notes spell it,
    // which is why ReadAndShow passes the system name here and the bare file name as Shown.
    if (Note.starts_with(File + ": ")) Note.remove_prefix(File.size() + 2);
    Text += "\r";
    Text += Note;
  }
  if (Notes.size() > ShownNotes) Text += Tr("PlateFiles", "\r... 另有 ") + std::to_string(Notes.size() - ShownNotes) + Tr("PlateFiles", " 条");
  return Text;
}

// One of Items chosen in a list dialog; -1 when cancelled.
int ChooseItem(QWidget* Owner, const QString& Name, const QString& Title, const QString& Label, const QStringList& Items) {
  KeepFloatFlags Keep;
  QInputDialog Dialog(Owner);
  Dialog.setObjectName(Name);
  Dialog.setWindowTitle(Title);
  Dialog.setLabelText(Label);
  Dialog.setComboBoxItems(Items);
  // Not editable, so the text read back is one of Items and indexOf finds it.
  Dialog.setComboBoxEditable(false);
  Dialog.setOkButtonText(QCoreApplication::translate("PlateFiles", "确定"));
  Dialog.setCancelButtonText(QCoreApplication::translate("PlateFiles", "取消"));
  if (Dialog.exec() != QDialog::Accepted) return -1;
  return static_cast<int>(Items.indexOf(Dialog.textValue()));
}

}  // namespace

// A cancelled dialog gives an empty name, here and in SaveFileName; Open and SaveAs then return
// false and change nothing.
QString QtFileDialogs::OpenFileName(QWidget* Owner, const QString& Folder) {
  KeepFloatFlags Keep;
  return QFileDialog::getOpenFileName(Owner, QCoreApplication::translate("PlateFiles", "打开板文件"), Folder,
                                      QCoreApplication::translate("PlateFiles", "板文件和读板仪导出文件 (*.csv *.tsv *.txt *.xlsx);;所有文件 (*)"));
}

QString QtFileDialogs::SaveFileName(QWidget* Owner, const QString& Suggested) {
  KeepFloatFlags Keep;
  return QFileDialog::getSaveFileName(Owner, QCoreApplication::translate("PlateFiles", "保存板文件"), Suggested,
                                      QCoreApplication::translate("PlateFiles", "CSV 板文件 (*.csv);;所有文件 (*)"));
}

int QtFileDialogs::ChoosePlate(QWidget* Owner, const QString& File, const QStringList& Items) {
  return ChooseItem(Owner, QStringLiteral("choosePlateDialog"), QCoreApplication::translate("PlateFiles", "选择板"),
                    QCoreApplication::translate("PlateFiles", "文件 %1 中有 %2 个板, 请选择要打开的板:").arg(File).arg(Items.size()), Items);
}

QString QtFileDialogs::LayoutFileName(QWidget* Owner, const QString& Export, const QString& Suggested) {
  KeepFloatFlags Keep;
  QFileDialog Dialog(Owner, QCoreApplication::translate("PlateFiles", "选择板布局文件 (%1)").arg(Export));
  Dialog.setObjectName(QStringLiteral("layoutDialog"));
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  Dialog.setFileMode(QFileDialog::ExistingFile);
  Dialog.setNameFilters({QCoreApplication::translate("PlateFiles", "板布局 (*.csv *.tsv *.txt *.xlsx)"), QCoreApplication::translate("PlateFiles", "所有文件 (*)")});
  // Suggested is what RememberedLayout gave: a file is preselected in its folder, a folder is
  // merely opened.
  const QFileInfo Proposed(Suggested);
  if (Proposed.isFile()) {
    Dialog.setDirectory(Proposed.absolutePath());
    Dialog.selectFile(Proposed.absoluteFilePath());
  } else {
    Dialog.setDirectory(Suggested);
  }
  Dialog.setLabelText(QFileDialog::Accept, QCoreApplication::translate("PlateFiles", "打开(&O)"));
  Dialog.setLabelText(QFileDialog::Reject, QCoreApplication::translate("PlateFiles", "取消"));
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return {};
  return Dialog.selectedFiles().first();
}

int QtFileDialogs::ChooseSheet(QWidget* Owner, const QString& File, const QStringList& Sheets) {
  return ChooseItem(Owner, QStringLiteral("sheetDialog"), QCoreApplication::translate("PlateFiles", "选择工作表"),
                    QCoreApplication::translate("PlateFiles", "工作簿 %1 中有 %2 个工作表, 请选择读数所在的工作表:").arg(File).arg(Sheets.size()), Sheets);
}

// Returns 1 to subtract, 0 to open each wavelength as its own plate, -1 when cancelled. For 450
// nm, 570 nm and 630 nm with the reference 630 nm the question lists "450 nm − 630 nm, 570 nm −
// 630 nm".
int QtFileDialogs::ChooseReference(QWidget* Owner, const QString& File, const QStringList& Wavelengths,
                                   const QString& Reference) {
  KeepFloatFlags Keep;
  QStringList Others = Wavelengths;
  Others.removeAll(Reference);
  QStringList Differences;
  for (const QString& Other : Others) Differences << Other + QStringLiteral(" − ") + Reference;
  QMessageBox Box(QMessageBox::Question, QCoreApplication::translate("PlateFiles", "参比波长"),
                  QCoreApplication::translate("PlateFiles", "%1 中有 %2 个波长的读数: %3.\n"
                                 "是否逐孔减去参比波长 %4 的读数 (%5)?\n"
                                 "不扣除时, 每个波长的读数各作为一块板打开.")
                      .arg(File)
                      .arg(Wavelengths.size())
                      .arg(Wavelengths.join(QStringLiteral(", ")), Reference, Differences.join(QStringLiteral(", "))),
                  QMessageBox::NoButton, Owner);
  Box.setObjectName(QStringLiteral("referenceQuestion"));
  // File names are part of the text; plain text keeps one that looks like markup from being
  // rendered as such.
  Box.setTextFormat(Qt::PlainText);
  QPushButton* Subtract = Box.addButton(QCoreApplication::translate("PlateFiles", "扣除 %1(&S)").arg(Reference), QMessageBox::YesRole);
  QPushButton* Separate = Box.addButton(QCoreApplication::translate("PlateFiles", "不扣除(&N)"), QMessageBox::NoRole);
  QPushButton* Cancel = Box.addButton(QCoreApplication::translate("PlateFiles", "取消"), QMessageBox::RejectRole);
  Box.setDefaultButton(Subtract);
  // Esc and the close box count as a click on this button, so they end in -1 and not in an answer
  // to the question.
  Box.setEscapeButton(Cancel);
  Box.exec();
  if (Box.clickedButton() == Subtract) return 1;
  return Box.clickedButton() == Separate ? 0 : -1;
}

// The window owns this object as its QObject parent. BaseTitle is read here once, before any file
// name is added; RefreshTitle builds each title from it, so the names do not pile up.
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
  // The starting state is the first baseline. Current calls ReadPanel, so the panel's controls
  // must be set up before this object is made.
  Saved = Current();
}

PlateFiles::~PlateFiles() { qApp->removeEventFilter(this); }

// Copies the work by value, so later edits in W do not reach the snapshot. Whatever is added here
// must be compared in SameAsSaved too, or its changes go unnoticed.
PlateFiles::Snapshot PlateFiles::Current() const {
  return Snapshot{W.Grid, ReadPanel(), W.XFromYEntries, W.YFromXEntries, W.XFromYDilutions};
}

// Contents are compared, not a changed flag: an edit that is taken back makes the work saved
// again. The panel is read last, and only when all the rest is equal.
bool PlateFiles::SameAsSaved() const {
  return W.Grid == Saved.Grid && W.XFromYEntries == Saved.XFromY && W.YFromXEntries == Saved.YFromX &&
         W.XFromYDilutions == Saved.Dilutions && SamePanel(ReadPanel(), Saved.Inputs);
}

// Without a plate file, something must be in the sheet or among the calculator entries: a changed
// panel over empty ones does not count. With a plate file any difference counts, a cleared sheet
// included.
bool PlateFiles::Unsaved() const {
  const bool Something = !Path.isEmpty() || LastUsedRow(W.Grid) > 0 || !W.XFromYEntries.empty() ||
                         !W.YFromXEntries.empty();
  return Something && !SameAsSaved();
}

void PlateFiles::RefreshTitle() {
  const bool Mark = Unsaved();
  if (Path.isEmpty() && Export.isEmpty() && !Mark) {
    Form.setWindowTitle(BaseTitle);
    return;
  }
  // Path goes before Export, so work from an export shows the plate file's name once it is saved.
  // A changed plate P2 of a.csv reads "a.csv [P2]* - " and the base title.
  QString Name = !Path.isEmpty()   ? QFileInfo(Path).fileName()
                 : !Export.isEmpty() ? QFileInfo(Export).fileName() + QCoreApplication::translate("PlateFiles", " (读板仪导出)")
                                     : QCoreApplication::translate("PlateFiles", "未命名");
  if (!PlateName.isEmpty()) Name += QStringLiteral(" [%1]").arg(PlateName);
  Form.setWindowTitle(Name + (Mark ? QStringLiteral("*") : QString()) + QStringLiteral(" - ") + BaseTitle);
}

// True means that the caller may drop the work. Unchanged work is let go without a question.
bool PlateFiles::MayLeave(Leaving Why) {
  if (!Unsaved()) return true;
  const QString What = Path.isEmpty() ? QCoreApplication::translate("PlateFiles", "数据表中的内容尚未保存.")
                                      : QCoreApplication::translate("PlateFiles", "对 %1 的修改尚未保存.").arg(QFileInfo(Path).fileName());
  QString Caption, Question;
  switch (Why) {
    case Leaving::Quit:
      Caption = QCoreApplication::translate("PlateFiles", "退出");
      Question = QCoreApplication::translate("PlateFiles", QuitQuestion);
      break;
    case Leaving::Open:
      Caption = QCoreApplication::translate("PlateFiles", "打开");
      Question = QCoreApplication::translate("PlateFiles", "您确定要放弃这些修改, 打开另一个文件吗?");
      break;
    case Leaving::Clear:
      Caption = QCoreApplication::translate("PlateFiles", "清除");
      Question = QCoreApplication::translate("PlateFiles", "您确定要清除吗?");
      break;
  }
  // Declared outside the block because the answer is compared after it. The box deletes its
  // buttons when the block ends, so from then on these pointers may be compared but not followed.
  // The block also ends the dialog before Save opens one of its own.
  QAbstractButton* Clicked = nullptr;
  QPushButton* SaveFirst = nullptr;
  QPushButton* Yes = nullptr;
  {
    KeepFloatFlags Keep;
    QMessageBox Box(QMessageBox::Question, Caption, What + QLatin1Char('\n') + Question, QMessageBox::NoButton,
                    &Form);
    Box.setTextFormat(Qt::PlainText);
    SaveFirst = Box.addButton(QCoreApplication::translate("PlateFiles", "先保存(&S)"), QMessageBox::AcceptRole);
    Yes = Box.addButton(QCoreApplication::translate("PlateFiles", "是(&Y)"), QMessageBox::YesRole);
    QPushButton* No = Box.addButton(QCoreApplication::translate("PlateFiles", "否(&N)"), QMessageBox::NoRole);
    Box.setDefaultButton(SaveFirst);
    Box.setEscapeButton(No);
    Box.exec();
    Clicked = Box.clickedButton();
  }
  // The answer is that of Save: when the file dialog is cancelled or the writing fails, the work
  // is not left.
  if (Clicked == SaveFirst) return Save();
  return Clicked == Yes;
}

bool PlateFiles::Open() {
  // Asked before the file dialog. Saving from this question can set Path, and StartFolder below
  // then already gives the new folder.
  if (!MayLeave(Leaving::Open)) return false;
  const QString File = Dialogs->OpenFileName(&Form, StartFolder());
  return !File.isEmpty() && ReadAndShow(File);
}

// The way in for a known file, from a drop or the recent menu; the question about unsaved work is
// the same as in Open.
bool PlateFiles::OpenFile(const QString& File) { return MayLeave(Leaving::Open) && ReadAndShow(File); }

bool PlateFiles::Save() { return Path.isEmpty() ? SaveAs() : WriteTo(Path); }

bool PlateFiles::SaveAs() {
  QString Suggested = Path;
  if (Suggested.isEmpty()) {
    QString Name = Keep.PlateName.empty() || Keep.NamedByFile ? QCoreApplication::translate("PlateFiles", "未命名") : FromUtf8(Keep.PlateName);
    // A plate that has no name of its own takes that of the export: "run1.xlsx" suggests
    // "run1.csv". For "run1.csv" that would be the export itself, and the check below turns it
    // into "run1-板.csv".
    if (!Export.isEmpty() && Keep.NamedByFile) Name = QFileInfo(Export).completeBaseName();
    Name = FileNameOf(Name);
    Suggested = StartFolder() + QLatin1Char('/') + Name + QStringLiteral(".csv");
    // An export named like its plate: the plate file gets a name of its own.
    if (!Export.isEmpty() && SameFile(Suggested, Export))
      Suggested = StartFolder() + QLatin1Char('/') + Name + QCoreApplication::translate("PlateFiles", "-板.csv");
  }
  QString File = Dialogs->SaveFileName(&Form, Suggested);
  if (File.isEmpty()) return false;
  // Only a name without any suffix gets one: "run1" becomes "run1.csv", "run1.txt" stays.
  if (QFileInfo(File).suffix().isEmpty()) File += QStringLiteral(".csv");
  return WriteTo(File);
}

// Up to the assignment of W.Grid, nothing in the window changes: each failure or cancelled
// question returns false before it and leaves the work as it was. Failures show a message,
// cancelled questions do not.
bool PlateFiles::ReadAndShow(const QString& File) {
  const std::string Name = SystemName(File);
  PlateFile Source;
  std::vector<std::string> Notes;
  PlateShape ExportShape;
  QString Layout;
  bool IsExport = false;
  try {
    const std::string Bytes = ReadInputBytes(Name);
    try {
      IsExport = HoldsWellBlocks(Bytes, Name);
    } catch (const PlateReadError&) {
      // Not even text: the plate reader says where.
    }
    if (IsExport) {
      GridPlates Read;
      if (!ReadExportAsking(Bytes, File, Read, ExportShape, Layout)) return false;
      Source = std::move(Read.File);
      Notes = std::move(Read.Notes);
      DropExportSettings(Source.Settings);
    } else {
      Source = ReadPlateText(Bytes, Name);
    }
  } catch (const PlateReadError& Error) {
    // A file that is gone leaves the recent list; one that is there but cannot be read stays in
    // it.
    if (!QFileInfo::exists(File)) Forget(QFileInfo(File).absoluteFilePath());
    Messages.ShowError(Tr("PlateFiles", "不能打开文件:\r") + Error.Text());
    return false;
  } catch (const std::exception& Error) {
    Messages.ShowError(Tr("PlateFiles", "不能打开文件:\r") + Name + ": " + Error.what());
    return false;
  }
  std::size_t Index = 0;
  if (Source.Plates.size() > 1) {
    QStringList Items;
    for (const Plate& P : Source.Plates)
      Items << QCoreApplication::translate("PlateFiles", "%1    (%2 孔)").arg(FromUtf8(P.Name)).arg(P.Wells.size());
    const int Chosen = Dialogs->ChoosePlate(&Form, QFileInfo(File).fileName(), Items);
    // A cancelled choice comes as -1 and ends here, before the index is made unsigned.
    if (Chosen < 0 || Chosen >= static_cast<int>(Source.Plates.size())) return false;
    Index = static_cast<std::size_t>(Chosen);
  }
  WindowPlate Shown;
  std::string Problem;
  if (!PlateToWindow(Source, Index, Shown, Problem)) {
    Messages.ShowError(Tr("PlateFiles", "不能打开文件:\r") + Problem);
    return false;
  }
  W.Grid = std::move(Shown.Grid);
  W.XFromYEntries = std::move(Shown.XFromYEntries);
  W.XFromYDilutions = std::move(Shown.XFromYDilutions);
  W.YFromXEntries = std::move(Shown.YFromXEntries);
  // The opened plate brings no calculator rows, so those of the plate before it are emptied.
  W.CalcRows.clear();
  // Must come after W is filled, since the window shows the sheet from W, and before Current
  // below, which reads the panel back. A snapshot taken earlier would hold the old panel, and the
  // plate just opened would count as changed.
  ShowOpened(Shown.Inputs);
  Keep = std::move(Shown.Keep);
  const QString Opened = QFileInfo(File).absoluteFilePath();
  // An export is never written: its work has no plate file until it is saved as one.
  Path = IsExport ? QString() : Opened;
  Export = IsExport ? Opened : QString();
  Shape = ExportShape;
  // The name is shown in the title only when the file holds several plates.
  PlateName = Source.Plates.size() > 1 ? FromUtf8(Keep.PlateName) : QString();
  Saved = Current();
  Remember(Opened);
  // Stored only once the plate is open, so a layout chosen before a failure or a cancelled
  // question is not proposed next time. Layout is empty for plate files and for exports that lead
  // to their layout themselves.
  if (!Layout.isEmpty()) RememberLayout(QFileInfo(Opened).absolutePath(), QFileInfo(Layout).absoluteFilePath());
  RefreshTitle();
  emit plateChanged();
  if (!Notes.empty()) Messages.ShowInfo(Tr("PlateFiles", "读板仪导出文件"), NotesText(Name, QFileInfo(File).fileName().toStdString(), Notes));
  return true;
}

// Asks for the sheet, then the layout, then the reference, each only when needed, and returns
// false as soon as one is cancelled. Read errors are not caught here: they go to the handlers in
// ReadAndShow.
bool PlateFiles::ReadExportAsking(const std::string& Bytes, const QString& File, GridPlates& Out, PlateShape& Shape,
                                  QString& Layout) {
  const std::string Name = SystemName(File);
  const QString Shown = QFileInfo(File).fileName();
  ExportOptions Options;
  if (LooksLikeXlsx(Bytes)) {
    const std::vector<std::string> Sheets = XlsxSheetNames(Bytes, Name);
    if (Sheets.size() > 1) {
      QStringList Items;
      for (const std::string& Sheet : Sheets) Items << FromUtf8(Sheet);
      const int Chosen = Dialogs->ChooseSheet(&Form, Shown, Items);
      if (Chosen < 0 || Chosen >= static_cast<int>(Sheets.size())) return false;
      Options.Sheet = Sheets[static_cast<std::size_t>(Chosen)];
    }
  }
  // Read first for the questions: a fault in the export is told before any is asked.
  const GridFile Grid = ReadGrid(ReadCellTable(Bytes, Name, {Options.Sheet, Options.Encoding}));
  Shape = Grid.Blocks.front().Shape;
  std::string LayoutFile = ExportLayoutPath(Grid, Name);
  // Only a layout the user picks here is put into Layout and Options; ReadAndShow remembers it by
  // that.
  if (LayoutFile.empty()) {
    Layout = Dialogs->LayoutFileName(&Form, Shown, RememberedLayout(QFileInfo(File).absolutePath()));
    if (Layout.isEmpty()) return false;
    LayoutFile = Options.Layout = SystemName(Layout);
  }
  const ReferenceOffer Offer = OfferedReference(Grid);
  // A reference named in the export or in the layout settles the question. The layout file is read
  // for this only when there is an offer and the export names none.
  if (!Offer.Wavelengths.empty() && !NamesReference(Grid.Settings) &&
      !NamesReference(ReadLayoutFile(LayoutFile, {"", Options.Encoding}).Settings)) {
    QStringList Wavelengths;
    for (int Nanometres : Offer.Wavelengths) Wavelengths << QStringLiteral("%1 nm").arg(Nanometres);
    // The wavelengths ascend, so the last is the longest, the one Offer.Label belongs to: with 450
    // and 630 it is "630 nm". The answer 0 leaves Options.Reference unset.
    const int Answer = Dialogs->ChooseReference(&Form, Shown, Wavelengths, Wavelengths.last());
    if (Answer < 0) return false;
    if (Answer == 1) Options.Reference = Offer.Label;
  }
  // The export is read again from the same bytes, now with the answers; the grid above served the
  // questions.
  Out = ReadExport(Bytes, Name, Options);
  return true;
}

// Builds the plate as a save would, but writes nothing; the calculator entries that had to be
// skipped are not reported. Shape is set even when the result is false.
bool PlateFiles::ShownPlate(Plate& Out, PlateShape& Shape, std::string& Problem) const {
  const QString& File = SourcePath();
  const std::string Stem = File.isEmpty() ? Tr("PlateFiles", "未命名") : QFileInfo(File).completeBaseName().toStdString();
  std::vector<std::string> Skipped;
  Shape = this->Shape;
  return WindowToPlate(W, Keep, Stem, Out, Problem, Skipped);
}

// Shows its own message, so WriteTo just returns. SameFile also catches another spelling of the
// path or a link to the export.
bool PlateFiles::WritesOverExport(const QString& File) const {
  if (Export.isEmpty() || !SameFile(File, Export)) return false;
  Messages.ShowError(Tr("PlateFiles", "不能保存文件:\r") + QFileInfo(Export).fileName().toStdString() +
                     Tr("PlateFiles", " 是打开的读板仪导出文件, 保存不会改写它. 请另选一个文件名."));
  return true;
}

// Path and Saved change only after the file is written: after a failure the work still counts as
// unsaved and belongs to its former file.
bool PlateFiles::WriteTo(const QString& File) {
  if (WritesOverExport(File)) return false;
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
    Messages.ShowError(Tr("PlateFiles", "不能保存文件:\r") + Error.what());
    return false;
  }
  // A plate without a name of its own follows its file: saved as "run2.csv" it is called "run2",
  // and a later save under another name renames it again. A name of its own is kept.
  if (Keep.PlateName.empty() || Keep.NamedByFile) {
    Keep.PlateName = Stem;
    Keep.NamedByFile = true;
  }
  Path = QFileInfo(File).absoluteFilePath();
  // The snapshot also holds the entries that were skipped as invalid, so they do not mark the work
  // as changed; the message below is what tells the user that the file lacks them.
  Saved = Current();
  Remember(Path);
  RefreshTitle();
  emit plateChanged();
  if (!Skipped.empty()) {
    std::string List;
    for (const std::string& Entry : Skipped) List += (List.empty() ? "" : "  ") + Entry;
    Messages.ShowInfo(Tr("PlateFiles", "保存"), Tr("PlateFiles", "计算器中的下列输入不是有效的数字, 没有写入文件:\r") + List);
  }
  return true;
}

// Gives the file's plates in their order, with the shown one as it now stands in the window; Shown
// is its index. Without a source file the list is empty and the result still true.
bool PlateFiles::FilePlates(std::vector<Plate>& Out, std::size_t& Shown, std::string& Problem) const {
  Out.clear();
  Shown = 0;
  if (SourcePath().isEmpty()) return true;
  Plate This;
  PlateShape Ignored;
  if (!ShownPlate(This, Ignored, Problem)) {
    // The reason names the cell; what it adds about saving does not apply here.
    const std::string Saving = Tr("PlateFiles", ", 文件没有保存.");
    // Works by the exact text: when the reason ends otherwise, it is passed on unchanged.
    if (Problem.ends_with(Saving)) Problem.replace(Problem.size() - Saving.size(), Saving.size(), ".");
    return false;
  }
  Out = Keep.Others;
  // With two others and Position 1, the shown plate goes between them. The limit keeps the
  // insertion point within the list.
  Shown = std::min(Keep.Position, Out.size());
  Out.insert(Out.begin() + static_cast<std::ptrdiff_t>(Shown), std::move(This));
  return true;
}

QStringList PlateFiles::RecentFiles() const {
  return KeptSettings().value(QString::fromLatin1(RecentFilesSettingKey)).toStringList();
}

// Removing before prepending moves a known file to the front instead of listing it twice. Names
// are compared as text, so callers pass absolute paths. A ninth file pushes out the oldest.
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
  if (Files.isEmpty()) Recent.addAction(QCoreApplication::translate("PlateFiles", "(没有最近打开的文件)"))->setEnabled(false);
  for (qsizetype I = 0; I < Files.size(); ++I) {
    QString Shown = QDir::toNativeSeparators(Files[I]);
    // A single "&" would be taken as the mark of an access key and not be shown. Only the shown
    // text is changed; the file to open keeps its name.
    Shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const QString File = Files[I];
    // The number is the access key: "&1", "&2" and so on. Remember keeps 8 files at most, so it
    // stays a single digit.
    QAction* Action = Recent.addAction(QStringLiteral("&%1 %2").arg(I + 1).arg(Shown));
    connect(Action, &QAction::triggered, this, [this, File] { OpenFile(File); });
  }
  if (Files.isEmpty()) return;
  Recent.addSeparator();
  connect(Recent.addAction(QCoreApplication::translate("PlateFiles", "清除最近文件列表")), &QAction::triggered, this,
          [] { KeptSettings().remove(QString::fromLatin1(RecentFilesSettingKey)); });
}

// The plate file's folder first, then that of the most recent file, then the home folder. After
// opening an export Path is empty, but the export was just remembered, so its folder is found
// second.
QString PlateFiles::StartFolder() const {
  if (!Path.isEmpty()) return QFileInfo(Path).absolutePath();
  const QStringList Files = RecentFiles();
  if (!Files.isEmpty()) return QFileInfo(Files.first()).absolutePath();
  return QDir::homePath();
}

// Installed on the application, so it sees the events of every object: the cheap test of the type
// comes first, and false passes an event on unchanged.
bool PlateFiles::eventFilter(QObject* Watched, QEvent* Event) {
  const QEvent::Type Type = Event->type();
  if (Type != QEvent::DragEnter && Type != QEvent::DragMove && Type != QEvent::Drop) return false;
  auto* Target = qobject_cast<QWidget*>(Watched);
  // Drops on the window and on the controls inside it count; isAncestorOf is false for widgets in
  // other windows, such as dialogs.
  if (!Target || (Target != &Form && !Form.isAncestorOf(Target))) return false;
  // Drag-enter and drag-move events derive from QDropEvent, so the cast holds for all three types
  // let through above.
  auto& Drop = static_cast<QDropEvent&>(*Event);
  const QString File = DroppedPlateFile(Drop.mimeData());
  if (File.isEmpty()) return false;
  // Needed from the drag-enter on: Qt sends no drop to a widget whose drag-enter was not accepted.
  Drop.acceptProposedAction();
  // Opened once the drop has ended: the questions and messages must not hold the other program's drag.
  if (Type == QEvent::Drop) QMetaObject::invokeMethod(this, [this, File] { OpenFile(File); }, Qt::QueuedConnection);
  return true;
}

}  // namespace quorvel
