// platefiles: the main window's plate files. Open (a file dialog, the recent files, or a file dropped on the
// window) and save / save as through the plate format; the file's name and a "*" for unsaved changes in the
// window's title; the question before unsaved work is replaced (open), emptied (clear) or left (quit).
// The conversions live in plate/sheetplate.h; the buttons, keys and the panel belong to the main window, which
// calls the commands here and says when the work changes.
#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

#include "assay/platform.h"
#include "assay/workspace.h"
#include "plate/sheetplate.h"

class QMenu;
class QWidget;

namespace quorvel {

// The question before the program ends with work in the sheet (with unsaved work, MayLeave asks its own).
inline constexpr const char* QuitQuestion = "您确定您真的要退出Quorvel计算程序吗?";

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
};

// Qt's file dialogs and a list dialog for the plate.
class QtFileDialogs final : public FileDialogs {
 public:
  QString OpenFileName(QWidget* Owner, const QString& Folder) override;
  QString SaveFileName(QWidget* Owner, const QString& Suggested) override;
  int ChoosePlate(QWidget* Owner, const QString& File, const QStringList& Items) override;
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

  const QString& FilePath() const { return Path; }
  QStringList RecentFiles() const;
  // Fills Menu with the recent files, newest first (choosing one opens it), and the command that forgets them.
  void FillRecentMenu(QMenu& Menu);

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
  QString PlateName;  // shown beside the file's name when the file holds several plates
  PlateKeep Keep;
  Snapshot Saved;
  const QString BaseTitle;
};

}  // namespace quorvel
