// platemap: a picture of a plate as its grid of wells, for the tool's PNGs, the workbook and the window's view
// of the open plate. Each well is a disc coloured by its response on one scale (viridis: ordered from dark
// violet to yellow, readable with every common colour-vision deficiency and in grey), with the scale's legend;
// its kind is the ring around the disc (standard thick, unknown thin, blank dashed, dose to predict dotted);
// a well without a number (a reader's mark, an empty reading) is hatched grey; an excluded well is crossed
// out; a flagged well has an orange-red corner mark. Row letters on the left, column numbers on top.
#pragma once

#include <string>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>

#include "plate/grid.h"
#include "plate/plate.h"

namespace quorvel {

struct PlateMapOptions {
  PlateShape Shape;            // {0, 0}: the smallest standard plate that holds every well named on the plate
  std::vector<bool> Flagged;   // per well of the plate, in its order (missing entries: not flagged)
  std::string Title;           // "": the plate's name
};

// Where things are in the picture of a plate of a given shape, for drawing and for finding the well under
// the pointer.
struct PlateMapGeometry {
  int Left = 0, Top = 0;  // the top-left corner of well A1's cell
  int Pitch = 0;          // a cell's width and height
  QSize Size;             // the picture's
  QPoint Centre(int Row, int Column) const { return {Left + Column * Pitch + Pitch / 2, Top + Row * Pitch + Pitch / 2}; }
};
PlateMapGeometry PlateMapGeometryOf(const PlateShape& Shape);

// The scale's colour at T in [0, 1] (clamped; NaN gives the middle).
QRgb PlateMapColour(double T);

// The picture (RGB32, antialiased). Wells whose names are no place on the plate are counted below the grid,
// not drawn. Needs a QGuiApplication (EnsureImageSupport); leaves the caller's IEEE flags as they were.
// Its PNG form: PngBytes (picture.h).
QImage DrawPlateMap(const Plate& P, const PlateMapOptions& Options = {});

}  // namespace quorvel
