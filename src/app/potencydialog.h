// potencydialog: the relative-potency dialog. It analyses the preparations of a plate of the open plate file
// (wells of kind std and test), all its plates with each test's assays combined, or preparations typed or
// pasted into its own sheet (one column pair per preparation, the standard's first), with the model, design,
// response transform, linear part, level and equivalence margins chosen in it (for a file's plates first
// as the file's potency setting lines choose them); it shows the report in the report's fixed-width
// font and the picture, and copies both. Refusals come as a message box and stand in the report; the
// assay's flags stand above it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QImage>
#include <QString>

#include "assay/potency.h"
#include "assay/potencysheet.h"
#include "plate/plate.h"

class QKeyEvent;
class QLineEdit;
class QModelIndex;

namespace Ui {
class PotencyDialog;
}

namespace quorvel {

class SheetDelegate;

class PotencyDialog final : public QDialog {
  Q_OBJECT
 public:
  // YTransform: the response transform chosen at first (the window's Y transform code).
  PotencyDialog(QWidget* Owner, int YTransform);
  ~PotencyDialog() override;

  // The open plate file's name and its plates as the window holds them (none without a file); the plate the
  // window shows (Shown) is chosen when it holds test wells, else the dialog's own sheet. Problem: why the
  // file's plates cannot be used now (then only the sheet is offered and the reason stands above the report).
  // FileSettings: the file's setting lines the window keeps; for a file (or lines) other than the last given,
  // the choices start from its potency lines (potency-model, design, doses, equivalence) and from YTransform
  // (the window's Y transform; -1 keeps the choice), and its doses per preparation apply to its plates while
  // the linear part shows the file's. Otherwise the user's choices stay.
  void SetPlates(const QString& File, std::vector<Plate> FilePlates, std::size_t Shown, const std::string& Problem,
                 const SettingLines& FileSettings = {}, int YTransform = -1);

  // The last result: the report as copied (CR LF) and the picture.
  const std::string& ReportText() const { return Report; }
  const QImage& Picture() const { return Image; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // The choices; false with the reason when the equivalence margins are not what the setting takes.
  bool ReadOptions(PotencyOptions& Options, std::string& Problem) const;
  // The controls showing the choices a file's lines make.
  void ShowFileChoices(const SettingLines& Lines, int YTransform);
  PotencyCells ReadCells() const;
  void ShowCells(const PotencyCells& Cells);
  // Rows and columns for the cells (never fewer than now), headings and the cells no one types into.
  void ShapeSheet(int Rows, int Columns);
  void ShowResult(const std::string& Text, const QImage& Picture, const QString& Flags, bool Warning);
  void Refuse(const std::string& Message);

  void calculate();          // "计算(&L)"
  void copyResult();         // "复制(&C)": the report and the picture
  void pasteIntoSheet();     // "粘贴(&P)" and Ctrl+V with tabs or lines in the text
  void addPreparation();     // "增加供试品(&N)"
  void followChoices();      // the controls that the source and the model leave meaningful
  bool editSheetByKey(QKeyEvent& Key);
  void takeCellText(const QModelIndex& Cell, QLineEdit& Editor, const QString& Text);

  std::unique_ptr<Ui::PotencyDialog> ui;
  SheetDelegate* CellEditing = nullptr;
  std::vector<Plate> Plates;
  // The file whose choices were shown last, its potency lines and what they choose.
  QString ChoicesFile;
  SettingLines ChoicesLines;
  PotencyOptions FileChoice;
  int ChosenDesign = 0;  // the user's design, shown again where one can be chosen
  std::string Report;
  QImage Image;
  QString ShownFlags;  // above the report: the last result's flags
  bool ShownWarning = false;
};

}  // namespace quorvel
