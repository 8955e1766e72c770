// platefiles: the main window's plate files. Open (a file dialog, the recent files, or a file dropped on the
// window) and save / save as through the plate format; the file's name and a "*" for unsaved changes in the
// window's title; the question before unsaved work is replaced (open), emptied (clear) or left (quit).
// A plate reader's export (a file holding well blocks, or an xlsx workbook) opens with its layout: the
// export's own "# layout:" line, else the layout the user chooses (proposed again for the next export of the
// same folder); a workbook of several sheets asks for the sheet, readings at several wavelengths ask whether
// to subtract the reference wavelength. The export then opens as a plate file holding its plates would, and
// is never written: a save asks for a new plate file.
// The conversions live in plate/sheetplate.h and plate/gridplates.h; the buttons, keys and the panel belong to
// the main window, which calls the commands here and says when the work changes.
#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

#include "assay/platform.h"
#include "assay/workspace.h"
#include "models/texts.h"
#include "plate/grid.h"
#include "plate/gridplates.h"
#include "plate/sheetplate.h"

class QMenu;
class QWidget;

namespace quorvel {

// The question before the program ends with work in the sheet (with unsaved work, MayLeave asks its own).
inline constexpr const char* QuitQuestion = QUORVEL_TRANSLATE_NOOP("PlateFiles", "您确定您真的要退出Quorvel计算程序吗?");

// The dialogs that choose files and plates; tests put recorders in their place.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The file to open, starting in Folder; empty when cancelled.
  virtual QString OpenFileName(QWidget* Owner, const QString& Folder) = 0;
  // The file to save to, proposing Suggested; empty when cancelled.
  virtual QString SaveFileName(QWidget* Owner, const QString& Suggested) = 0;
  // The plate to open of a file holding several (Items describe them); -1 when cancelled.
  virtual int ChoosePlate(QWidget* Owner, const QString& File, const QStringList& Items) = 0;
  // The layout of the reader's export named Export, starting at Suggested (the layout used last for an export
  // of its folder, or the folder); empty when cancelled.
  virtual QString LayoutFileName(QWidget* Owner, const QString& Export, const QString& Suggested) = 0;
  // The worksheet of a workbook holding several; -1 when cancelled.
  virtual int ChooseSheet(QWidget* Owner, const QString& File, const QStringList& Sheets) = 0;
  // Whether to subtract the readings at Reference ("630 nm") from those at the other Wavelengths of the
  // export: 1 to subtract, 0 to open every wavelength as a plate of its own, -1 when cancelled.
  virtual int ChooseReference(QWidget* Owner, const QString& File, const QStringList& Wavelengths,
                              const QString& Reference) = 0;
};

// Qt's file dialogs and a list dialog for the plate.
class QtFileDialogs final : public FileDialogs {
 public:
  QString OpenFileName(QWidget* Owner, const QString& Folder) override;
  QString SaveFileName(QWidget* Owner, const QString& Suggested) override;
  int ChoosePlate(QWidget* Owner, const QString& File, const QStringList& Items) override;
  QString LayoutFileName(QWidget* Owner, const QString& Export, const QString& Suggested) override;
  int ChooseSheet(QWidget* Owner, const QString& File, const QStringList& Sheets) override;
  int ChooseReference(QWidget* Owner, const QString& File, const QStringList& Wavelengths,
                      const QString& Reference) override;
};

class PlateFiles final : public QObject {
  Q_OBJECT
 public:
  // What replaces, empties or leaves the work: it names the question's caption and text.
  enum class Leaving { Quit, Open, Clear };

  // Form is the main window, W its work. ReadPanel reads the left panel as a command does; ShowOpened shows
  // the panel of a plate just opened, and the sheet view of W (already replaced).
  PlateFiles(QWidget& Form, Workspace& W, MessageSink& Messages, std::function<PanelInputs()> ReadPanel,
             std::function<void(const PanelInputs&)> ShowOpened);
  ~PlateFiles() override;

  void SetDialogs(FileDialogs& Dialogs) { this->Dialogs = &Dialogs; }

  // The commands. True when done.
  bool Open();
  bool Save();
  bool SaveAs();
  // Opens Path after asking about unsaved work (the recent files, a dropped file).
  bool OpenFile(const QString& Path);

  // After any change of the work (sheet, panel, calculator entries): the title's mark follows it.
  void RefreshTitle();

  // The work differs from what was last opened or saved, and there is something to lose: a file, standards
  // or calculator entries.
  bool Unsaved() const;
  // Before the work is replaced, emptied or left: true to go on. Asks only when Unsaved(); "先保存(&S)"
  // saves first (and goes on only when saved), "是(&Y)" goes on, "否(&N)" and Esc keep the work.
  bool MayLeave(Leaving Why);

  // The plate file of the work; empty while untitled (also after an export was opened).
  const QString& FilePath() const { return Path; }
  // The file the work came from: the plate file, else the reader's export; empty while untitled.
  const QString& SourcePath() const { return Path.isEmpty() ? Export : Path; }
  // The open file's plates as the window holds them now: the shown plate rebuilt from the work (the sheet,
  // the calculator's entries and the wells kept aside, such as a potency assay's test wells), the file's (or
  // the export's) other plates as read, in file order; Shown the shown plate's index. None (true) while the
  // work has no file. False with the reason when a used sheet cell is not a number.
  bool FilePlates(std::vector<Plate>& Out, std::size_t& Shown, std::string& Problem) const;
  // What the opened plate file holds beyond what the window shows (empty for typed work).
  const PlateKeep& Kept() const { return Keep; }
  // The reader's export the work was opened from; empty when it came from a plate file or was typed.
  const QString& ExportPath() const { return Export; }
  // The work as a plate (WindowToPlate: the sheet's standards and the calculator's entries with the names of
  // the wells they were opened from) and the shape of the export's plate ({0, 0} when not opened from an
  // export). False with the reason when a used row of the sheet holds something that is not a number.
  bool ShownPlate(Plate& Out, PlateShape& Shape, std::string& Problem) const;
  QStringList RecentFiles() const;
  // Fills Menu with the recent files, newest first (choosing one opens it), and the command that forgets them.
  void FillRecentMenu(QMenu& Menu);

 signals:
  // A file was opened or saved: the plate's wells or its name may have changed.
  void plateChanged();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  struct Snapshot {
    Sheet Grid;
    PanelInputs Inputs;
    std::vector<std::string> XFromY, YFromX;
    std::vector<double> Dilutions;
  };
  Snapshot Current() const;
  bool SameAsSaved() const;
  bool ReadAndShow(const QString& File);
  // The plates of the export in Bytes, read from File after the questions it needs (false when one was
  // cancelled); Shape its plate's, Layout the layout file chosen (empty when the export names its own).
  // Throws PlateReadError as the readers do.
  bool ReadExportAsking(const std::string& Bytes, const QString& File, GridPlates& Out, PlateShape& Shape,
                        QString& Layout);
  // Refuses (with the message) to write over the export the work was opened from.
  bool WritesOverExport(const QString& File) const;
  bool WriteTo(const QString& File);
  void Remember(const QString& File);
  void Forget(const QString& File);
  QString StartFolder() const;

  QWidget& Form;
  Workspace& W;
  MessageSink& Messages;
  std::function<PanelInputs()> ReadPanel;
  std::function<void(const PanelInputs&)> ShowOpened;
  QtFileDialogs QtDialogs;
  FileDialogs* Dialogs = &QtDialogs;

  QString Path;      // the file of the work; empty while untitled
  QString Export;    // the reader's export the work was opened from
  PlateShape Shape;  // its plate's shape
  QString PlateName;  // shown beside the file's name when the file holds several plates
  PlateKeep Keep;
  Snapshot Saved;
  const QString BaseTitle;
};

}  // namespace quorvel
