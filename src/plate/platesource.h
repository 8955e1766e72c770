// platesource: the plates of one input, one plate at a time, so that a run over many plates holds only the
// plates being fitted, not the whole input.
//
// Opening checks the whole input (every setting line and row, each well with the caller's check) before the
// first plate is handed out, so bad input stops a run before anything is fitted or written. A plate file is
// then read again, plate by plate: its text is never held, only the plate being handed out, so an input of
// any size passes (one plate may have at most MaxPlateWells wells). Plates are handed out in order of first
// appearance; when the rows of a plate do not follow each other (P1, P2, P1 again), the whole input is held
// once it is found so, and memory grows with it.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "plate/plate.h"

namespace quorvel {

struct PlateReadOptions {
  TextEncoding Encoding = TextEncoding::Auto;
  // An encoding iconv knows by this name ("latin1", "cp1252"), when not empty: it wins over Encoding.
  std::string Charset;
  // Called for every well while the input is checked, with the input's setting lines: a non-empty message
  // refuses the input at that well, at its dose cell (at the row when it has none), e.g. a dose the plate's
  // model cannot take (settings.h, ModelDoseCheck). Empty: no such check.
  std::function<std::string(const SettingLines& FileSettings, const PlateWell& Well)> CheckWell;
};

class PlateSource {
 public:
  virtual ~PlateSource() = default;
  // The input's name as messages and outputs give it ("<stdin>" for standard input).
  virtual const std::string& Name() const = 0;
  // The input's "# key: value" lines (the defaults of its plates).
  virtual const SettingLines& Settings() const = 0;
  // Where each of Settings() stands in the input; empty when they were not read from a text.
  virtual const std::vector<SettingPlace>& SettingPlaces() const;
  // Moves the next plate, in order of first appearance, into Out; false after the last. Throws
  // PlateReadError when the input cannot be read any further (it changed since it was checked).
  virtual bool Next(Plate& Out) = 0;
  // What the reader noticed without refusing the input (one line each, "file:line:column: ..."), in order:
  // a file that is not UTF-8 and is read as GB18030 says so, where its first byte that is not UTF-8 is.
  virtual const std::vector<std::string>& Notes() const = 0;
};

// The plate file at Path ("-": everything In holds, spooled to an unnamed temporary file when it is large).
// Throws PlateReadError ("file:line:column: message") for everything ReadPlateText refuses, and also for: an
// empty file, a file without wells, a setting line whose key is no setting (the nearest one suggested) or
// whose value the setting refuses, and a well that Options.CheckWell refuses.
std::unique_ptr<PlateSource> OpenPlateSource(const std::string& Path, std::istream& In,
                                             const PlateReadOptions& Options = {});

// Plates already in memory (a reader's export combined with its layout), with their notes.
std::unique_ptr<PlateSource> PlateSourceOf(PlateFile File, std::vector<std::string> Notes = {});

}  // namespace quorvel
