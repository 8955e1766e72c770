/*
 * Shows the plate of the work as a picture in a window beside the main one, and tells in words
 * about one well of it. Draw takes the plate from PlateFiles, settles its shape, collects the
 * flags of the fit in force and renders Image; ShowPicture then lays the frames over a copy of
 * Image, and Describe writes the text. The pointed and the chosen well are kept as row and column
 * from 0, with -1 for none, and the pointed one goes first in the text. Flags runs parallel to
 * P.Wells, so the two have to be replaced together.
 */
#include "app/plateview.h"

#include <algorithm>

#include <QCoreApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "app/platefiles.h"
#include "canvas/imagecanvas.h"
#include "models/texts.h"
#include "plate/settings.h"

namespace quorvel {
namespace {

constexpr QRgb Outline = 0x0072B2;  // Okabe and Ito's blue: apart from the scale's colours and the flag's

std::string KindName(WellKind Kind) {
  switch (Kind) {
    case WellKind::Standard: return Tr("PlateView", "标准");
    case WellKind::Unknown: return Tr("PlateView", "样品");
    case WellKind::Blank: return Tr("PlateView", "空白");
    case WellKind::Predict: return Tr("PlateView", "预测");
    case WellKind::Qc: return Tr("PlateView", "质控");
    case WellKind::Anchor: return Tr("PlateView", "锚点");
    case WellKind::Test: return Tr("PlateView", "供试品");
  }
  return "";
}

// The plate a file gave without its shape: the smallest of the assay plates (96, 384, 1536 wells) holding
// every well named on it; a 96-well plate when none is.
PlateShape AssayPlateHolding(const Plate& P) {
  // A well in row 8, column 0 (counted from 0) gives Rows 9 and Columns 1: too many rows for 8 x
  // 12, so the answer is 16 x 24.
  int Rows = 0, Columns = 0;
  for (const PlateWell& Well : P.Wells) {
    int R, C;
    if (!ParseWellName(Well.Well, R, C)) continue;
    Rows = std::max(Rows, R + 1);
    Columns = std::max(Columns, C + 1);
  }
  for (const PlateShape S : {PlateShape{8, 12}, PlateShape{16, 24}, PlateShape{32, 48}})
    if (Rows <= S.Rows && Columns <= S.Columns) return S;
  // Without a readable well name both counts stay 0 and the first shape already fits; this line is
  // reached when a well lies beyond 32 rows or 48 columns.
  return {8, 12};
}

// A number is shown as the window writes numbers, a text that is no number as it stands with a
// remark, and an empty response as a dash.
QString ResponseText(const PlateWell& Well) {
  if (Well.HasResponse) return FromUtf8(WindowNumberText(Well.ResponseText));
  if (!Well.ResponseText.empty()) return FromUtf8(Well.ResponseText) + QCoreApplication::translate("PlateView", " (没有数值)");
  return QStringLiteral("—");
}

}  // namespace

// ReadFit may be empty, and Draw tests for that; ReadPanel is called without a test, so it has to
// be set.
PlateView::PlateView(QWidget& Owner, const Workspace& W, const PlateFiles& Files,
                     std::function<PanelInputs()> ReadPanel, std::function<ShownFit()> ReadFit)
    : QDialog(&Owner),
      Owner(Owner),
      W(W),
      Files(Files),
      ReadPanel(std::move(ReadPanel)),
      ReadFit(std::move(ReadFit)),
      Map(new QLabel(this)),
      WellText(new QLabel(this)),
      Note(new QLabel(this)) {
  setObjectName(QStringLiteral("plateView"));
  setWindowTitle(QCoreApplication::translate("PlateView", "板图"));
  setModal(false);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  Map->setObjectName(QStringLiteral("plateMap"));
  // Without tracking, the label would get mouse moves only while a button is held down.
  Map->setMouseTracking(true);
  // A QLabel takes no keyboard focus by default, and the arrow keys need it.
  Map->setFocusPolicy(Qt::StrongFocus);
  // WellAt measures from the label's top left corner, so the picture has to start exactly there.
  Map->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Map->installEventFilter(this);
  WellText->setObjectName(QStringLiteral("wellText"));
  Note->setObjectName(QStringLiteral("plateNote"));
  for (QLabel* Line : {WellText, Note}) {
    // Sample names come from the user's files; as plain text, a name that looks like markup is
    // shown as written.
    Line->setTextFormat(Qt::PlainText);
    Line->setWordWrap(true);
    Line->setContentsMargins(10, 0, 10, 0);
  }
  // Two lines for a well, so that the window keeps its size while the pointer moves.
  WellText->setMinimumHeight(2 * fontMetrics().lineSpacing() + 4);
  QPalette Grey = Note->palette();
  Grey.setColor(QPalette::WindowText, QColor(0x505050));
  Note->setPalette(Grey);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 10);
  Layout->setSpacing(6);
  Layout->addWidget(Map);
  Layout->addWidget(WellText);
  Layout->addWidget(Note);
  // The window takes its size from the layout, so it follows the picture when another plate shape
  // is drawn.
  Layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Draws first, because Refresh skips a hidden window and because the size used for placing depends
// on the picture.
void PlateView::Open() {
  Draw();
  if (!isVisible() && !Placed) {
    // Beside the main window the first time, where neither hides the other if the screen allows.
    Placed = true;
    adjustSize();
    QPoint At = Owner.frameGeometry().topRight() + QPoint(8, 0);
    if (const QScreen* Screen = Owner.screen()) {
      const QRect Free = Screen->availableGeometry();
      // With a free area from 0 to 1919 and a window 700 wide, x is at most 1219, so a main window
      // ending at 1500 gets this one over its right part. The inner max keeps the upper bound from
      // falling below the lower one, which std::clamp does not allow, when the window is larger
      // than the screen.
      At.setX(std::clamp(At.x(), Free.left(), std::max(Free.left(), Free.right() - width())));
      At.setY(std::clamp(At.y(), Free.top(), std::max(Free.top(), Free.bottom() - height())));
    }
    move(At);
  }
  show();
  raise();
  activateWindow();
  Map->setFocus();
}

void PlateView::hideEvent(QHideEvent* Event) {
  QDialog::hideEvent(Event);
  // Back to where the user was working.
  Owner.raise();
  Owner.activateWindow();
}

void PlateView::Refresh() {
  if (isVisible()) Draw();
}

void PlateView::Draw() {
  Plate Work;
  PlateShape Given;
  std::string Problem;
  if (!Files.ShownPlate(Work, Given, Problem)) {
    // The last plate stays while a cell of the sheet is not a number.
    Note->setText(QCoreApplication::translate("PlateView", "数据表中有不是数字的格子, 板图没有更新."));
    return;
  }
  P = std::move(Work);
  // An export gives its own shape; otherwise it is {0, 0} and the well names decide.
  Shape = Given.Wells() > 0 ? Given : AssayPlateHolding(P);
  // Flags belong to a fit in force: the sheet's view is where the next fit is prepared.
  Flags.clear();
  Reviewed = false;
  if (W.ViewState != 0) {
    const PanelInputs panel = ReadPanel();
    const ShownFit fit = ReadFit ? ReadFit() : ShownFit{};
    // A fit that failed has nothing the review could mark (the tool draws its plate unmarked): the fit's flags.
    if (fit.Statistics && fit.Converged) {
      const PlateReview review = ReviewWindowPlate(W, panel, Files.Kept(), P);
      Reviewed = review.Usable();
      if (Reviewed) Flags = ReviewedWellFlags(W, panel, P, review.Places, review.Review);
    }
    // Reached without run statistics, with a fit that did not converge, or with a review that is
    // not usable.
    if (!Reviewed) Flags = FittedWellFlags(W, panel, P);
  }
  PlateMapOptions Options;
  Options.Shape = Shape;
  for (const WellFlag& Flag : Flags) Options.Flagged.push_back(Flag.Flagged);
  Image = DrawPlateMap(P, Options);
  // A choice survives a redraw as long as its place exists: row 10 of a 16-row plate is dropped
  // when an 8-row plate follows.
  if (ChosenRow >= Shape.Rows || ChosenColumn >= Shape.Columns) ChosenRow = ChosenColumn = -1;
  if (PointedRow >= Shape.Rows || PointedColumn >= Shape.Columns) PointedRow = PointedColumn = -1;

  // Counts the wells that have a place on the drawn shape, and hides the member of the same name
  // that Open uses. R and C are read only after the name was parsed.
  int Placed = 0;
  for (const PlateWell& Well : P.Wells) {
    int R, C;
    Placed += ParseWellName(Well.Well, R, C) && R < Shape.Rows && C < Shape.Columns;
  }
  const auto Flagged = std::count_if(Flags.begin(), Flags.end(), [](const WellFlag& F) { return F.Flagged; });
  if (!P.Wells.empty() && Placed == 0)
    Note->setText(QCoreApplication::translate("PlateView", "数据表中键入的孔没有孔位, 不能画在板上. 打开板文件或读板仪导出文件, 板图就显示每个孔."));
  else if (W.ViewState == 0)
    Note->setText(ReadFit && ReadFit().Statistics
                      ? QCoreApplication::translate("PlateView", "拟合以后, 板图按运行判定在不合格的标准品和质控、离群值和结果有标记的样品上加标记.")
                      : QCoreApplication::translate("PlateView", "拟合以后, 板图在不合格的标准品和结果有标记的样品上加标记."));
  else if (Flagged == 0)
    Note->setText(Reviewed ? QCoreApplication::translate("PlateView", "按当前的拟合和运行判定, 没有孔带标记.")
                           : QCoreApplication::translate("PlateView", "按当前的拟合, 没有孔带标记."));
  else
    Note->setText((Reviewed ? QCoreApplication::translate("PlateView", "按当前的拟合和运行判定, %1 个孔带标记 (右上角的橙红色三角).")
                            : QCoreApplication::translate("PlateView", "按当前的拟合, %1 个孔带标记 (右上角的橙红色三角)."))
                      .arg(Flagged));
  ShowPicture();
  Describe(PointedRow, PointedColumn);
}

// Leaves Row and Column untouched when the point is on no well. The test against Left and Top
// comes before the division, which rounds towards zero: with Left 30 and Pitch 20, x = 25 would
// otherwise count as column 0, while x = 75 is rightly column 2.
bool PlateView::WellAt(QPoint Point, int& Row, int& Column) const {
  const PlateMapGeometry G = PlateMapGeometryOf(Shape);
  if (Point.x() < G.Left || Point.y() < G.Top || G.Pitch <= 0) return false;
  const int C = (Point.x() - G.Left) / G.Pitch, R = (Point.y() - G.Top) / G.Pitch;
  if (R >= Shape.Rows || C >= Shape.Columns) return false;
  Row = R;
  Column = C;
  return true;
}

void PlateView::ShowPicture() {
  // Painting on the copy detaches it, so Image stays free of frames and a pointer move need not
  // draw the whole plate again.
  QImage Shown = Image;
  const PlateMapGeometry G = PlateMapGeometryOf(Shape);
  QPainter Painter(&Shown);
  Painter.setBrush(Qt::NoBrush);
  const auto Frame = [&](int Row, int Column, int Width) {
    if (Row < 0) return;
    QPen Pen{QColor(Outline)};
    Pen.setWidth(Width);
    Pen.setJoinStyle(Qt::MiterJoin);
    Painter.setPen(Pen);
    // The inset keeps the frame inside its own cell: with a pitch of 20, the thin line runs on
    // pixels 1 and 19 of the cell.
    Painter.drawRect(QRect(G.Left + Column * G.Pitch + 1, G.Top + Row * G.Pitch + 1, G.Pitch - 2, G.Pitch - 2));
  };
  Frame(PointedRow, PointedColumn, 1);
  // Drawn last, so the thicker frame stays visible when the pointer is on the chosen well.
  Frame(ChosenRow, ChosenColumn, 2);
  Painter.end();
  Map->setPixmap(QPixmap::fromImage(Shown));
}

void PlateView::Describe(int Row, int Column) {
  // With no well pointed at, the text falls back to the chosen one, and without that to the hint.
  if (Row < 0) {
    Row = ChosenRow;
    Column = ChosenColumn;
  }
  if (Row < 0) {
    WellText->setText(QCoreApplication::translate("PlateView", "指向或单击一个孔 (也可以用方向键), 这里显示它的孔位、类型、样品名、剂量和反应值."));
    return;
  }
  const QString Place = FromUtf8(WellNameAt(Row, Column));
  // Several wells of the plate may name the same place; the first is described, and their number
  // is added below.
  std::vector<std::size_t> Here;
  for (std::size_t I = 0; I < P.Wells.size(); ++I) {
    int R, C;
    if (ParseWellName(P.Wells[I].Well, R, C) && R == Row && C == Column) Here.push_back(I);
  }
  if (Here.empty()) {
    WellText->setText(Place + QCoreApplication::translate("PlateView", "    空: 板上这个孔位没有孔."));
    return;
  }
  const PlateWell& Well = P.Wells[Here.front()];
  // One arg call with all the values fills the places in a single pass, so a sample name
  // containing "%4" is not itself replaced.
  QString Text = QCoreApplication::translate("PlateView", "%1    类型 %2    样品名 %3    剂量 %4    反应值 %5")
                     .arg(Place, FromUtf8(KindName(Well.Kind)),
                          Well.Sample.empty() ? QStringLiteral("—") : FromUtf8(Well.Sample),
                          Well.HasDose ? FromUtf8(WindowNumberText(Well.DoseText)) : QStringLiteral("—"),
                          ResponseText(Well));
  QStringList More;
  if (Well.Dilution != 1) More << QCoreApplication::translate("PlateView", "稀释倍数 %1").arg(FromUtf8(WindowNumberText(ShortestNumberText(Well.Dilution))));
  if (Well.Excluded) More << QCoreApplication::translate("PlateView", "已排除");
  // Flags is empty while the sheet is in view, hence the test of the index.
  if (Here.front() < Flags.size() && Flags[Here.front()].Flagged)
    More << QCoreApplication::translate("PlateView", "标记: ") + FromUtf8(Flags[Here.front()].Reason);
  if (Here.size() > 1) More << QCoreApplication::translate("PlateView", "这个孔位有 %1 个孔, 显示的是第一个").arg(Here.size());
  if (!More.isEmpty()) Text += QLatin1Char('\n') + More.join(QStringLiteral("; "));
  WellText->setText(Text);
}

void PlateView::Choose(int Row, int Column) {
  ChosenRow = Row;
  ChosenColumn = Column;
  ShowPicture();
  Describe(PointedRow, PointedColumn);
}

bool PlateView::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched != Map) return QDialog::eventFilter(Watched, Event);
  switch (Event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto& Mouse = static_cast<const QMouseEvent&>(*Event);
      int Row = -1, Column = -1;
      if (!WellAt(Mouse.position().toPoint(), Row, Column)) Row = Column = -1;
      // A click beside the wells keeps the earlier choice.
      if (Event->type() != QEvent::MouseMove && Row >= 0) {
        Map->setFocus();
        Choose(Row, Column);
      }
      // Moves within one well change nothing, so picture and text are renewed only when the
      // pointer gets to another place.
      if (Row != PointedRow || Column != PointedColumn) {
        PointedRow = Row;
        PointedColumn = Column;
        ShowPicture();
        Describe(PointedRow, PointedColumn);
      }
      return Event->type() != QEvent::MouseMove;
    }
    case QEvent::Leave:
      PointedRow = PointedColumn = -1;
      ShowPicture();
      Describe(-1, -1);
      return false;
    case QEvent::KeyPress: {
      const auto& Key = static_cast<const QKeyEvent&>(*Event);
      // With nothing chosen yet, the start is row 0, column 0 and the step (ChosenRow >= 0) counts
      // as 0, so the first arrow key chooses the corner well. After that the step is 1 and stops
      // at the edges: Right from column 11 of 12 gives min(12, 11) = 11.
      int Row = std::max(ChosenRow, 0), Column = std::max(ChosenColumn, 0);
      switch (Key.key()) {
        case Qt::Key_Left: Column = std::max(Column - (ChosenRow >= 0), 0); break;
        case Qt::Key_Right: Column = std::min(Column + (ChosenRow >= 0), Shape.Columns - 1); break;
        case Qt::Key_Up: Row = std::max(Row - (ChosenRow >= 0), 0); break;
        case Qt::Key_Down: Row = std::min(Row + (ChosenRow >= 0), Shape.Rows - 1); break;
        // Other keys pass on, so that the dialog still gets keys such as Esc.
        default: return false;
      }
      // The keys speak of the chosen well until the pointer moves again.
      PointedRow = PointedColumn = -1;
      Choose(Row, Column);
      return true;
    }
    default: return false;
  }
}

}  // namespace quorvel
