// appearance: the look every window of the program shares (style, palette, fonts, number separator).
#pragma once

#include <QFont>

class QApplication;

namespace quorvel {

// Application name and title, the locale's decimal separator for every number text, Fusion style with
// its fixed palette, and the picture's font (canvas/imagecanvas.h: "Noto Sans CJK SC" at 12 pixels) as the
// font of all controls.
void PrepareApplication(QApplication& App);

// The fixed-pitch font of the sheet and the report at 12 pixels: SimSun, NSimSun, "Noto Sans Mono CJK SC"
// (its ASCII is exactly half a Chinese character wide, so the report's columns line up), then the
// system's fixed font.
QFont SheetFont();

}  // namespace quorvel
