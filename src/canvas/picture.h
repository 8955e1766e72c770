// picture: the window's picture of a fitted workspace as an image, drawn the same way with or without the
// window, and its PNG form. For programs without widgets, EnsureImageSupport provides what drawing text needs.
#pragma once

#include <string>

#include <QByteArray>
#include <QImage>

#include "assay/plot.h"
#include "assay/workspace.h"

namespace quorvel {

// The size of the window's picture, in pixels.
inline constexpr int PlatePictureWidth = 429;
inline constexpr int PlatePictureHeight = 405;

// Makes sure a QGuiApplication exists, so that images can be drawn with text. When there is none, one is
// created for the rest of the program on the platform QT_QPA_PLATFORM names, "offscreen" (no display
// needed) when that variable is unset. Call it from the main thread before drawing; further calls do
// nothing. Throws std::logic_error when the program already runs a QCoreApplication without a GUI.
void EnsureImageSupport();

// The window's picture of the fitted workspace W: DrawCurve with the options on a fresh PlatePictureWidth ×
// PlatePictureHeight RGB32 image in PictureFont(), pixel for pixel what the window shows after that fit
// (which draws with the default options). Needs a QGuiApplication (EnsureImageSupport). Only reads W:
// calls may run on several threads at once while nothing changes the workspaces they draw. Starts from
// clean IEEE flags; throws ArithmeticFault (flags cleared) when the axes cannot be computed.
QImage DrawPlatePicture(const Workspace& W, const PanelInputs& Inputs, const PlotOptions& Options = {});

// The image as PNG data; empty when it cannot be encoded.
QByteArray PngBytes(const QImage& Image);
// The same pixels as PNG data made several times faster: an image of at most 256 colours (the picture's
// usual case) as an indexed one, compressed at zlib's fastest level.
QByteArray CompactPngBytes(const QImage& Image);
// Writes the image as a PNG file at Path (UTF-8); false when it could not be written.
bool SavePng(const QImage& Image, const std::string& Path);

}  // namespace quorvel
