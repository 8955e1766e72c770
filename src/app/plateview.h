// plateview: the window "板图", the open plate as canvas/platemap.h draws it: responses as discs coloured on
// one scale, kinds as rings, excluded wells crossed out, the wells that the fit in force flags marked (with the
// statistics shown, the wells the run's review flags, as quorvel-fit's plate picture marks them). Pointing
// at a well, clicking it or moving to it with the arrow keys tells its place, kind, sample, dose and response
// below the picture. Not modal: while open it follows the work (Refresh); Esc closes it and gives the focus
// back to the main window.
#pragma once

#include <functional>
#include <vector>

#include <QDialog>
#include <QImage>

#include "assay/workspace.h"
#include "canvas/platemap.h"
#include "plate/sheetplate.h"
#include "plate/wellflags.h"

class QLabel;

namespace quorvel {

class PlateFiles;

// What the main window says of the fit in force.
struct ShownFit {
  bool Statistics = false;  // the statistics are shown: the run's review marks the wells of a fit that converged
  bool Converged = false;   // the fit ended without a message
};

class PlateView final : public QDialog {
  Q_OBJECT
 public:
  // Owner is the main window, W its work, Files its plate files (the names of the wells and the file's kept
  // setting lines), ReadPanel its panel (the background and transforms the flags are read with), ReadFit what
  // it says of its fit (none: the statistics are not shown).
  PlateView(QWidget& Owner, const Workspace& W, const PlateFiles& Files, std::function<PanelInputs()> ReadPanel,
            std::function<ShownFit()> ReadFit = {});

  // Shows the window (or raises it) with the work as it is now.
  void Open();
  // Draws the work again when the window is open: after a change of the sheet, the calculator's entries, the
  // panel, the fit or the file.
  void Refresh();

  // What is shown: the plate, its shape, the flags (empty without a fit in force) and the picture.
  const Plate& ShownPlate() const { return P; }
  const PlateShape& ShownShape() const { return Shape; }
  const std::vector<WellFlag>& ShownFlags() const { return Flags; }
  const QImage& Picture() const { return Image; }
  // The place of the well under Point (the picture's pixels); false off every well.
  bool WellAt(QPoint Point, int& Row, int& Column) const;

 protected:
  void hideEvent(QHideEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // Reads the work and draws it.
  void Draw();
  // The picture with the chosen and the pointed-at wells outlined.
  void ShowPicture();
  // Row -1: nothing pointed at (the chosen well, else the hint).
  void Describe(int Row, int Column);
  void Choose(int Row, int Column);

  QWidget& Owner;
  const Workspace& W;
  const PlateFiles& Files;
  std::function<PanelInputs()> ReadPanel;
  std::function<ShownFit()> ReadFit;
  bool Reviewed = false;  // the flags are the run's review's
  QLabel* Map;
  QLabel* WellText;
  QLabel* Note;

  Plate P;
  PlateShape Shape;
  std::vector<WellFlag> Flags;
  QImage Image;
  int ChosenRow = -1, ChosenColumn = -1;
  int PointedRow = -1, PointedColumn = -1;
  bool Placed = false;  // moved beside the main window once
};

}  // namespace quorvel
