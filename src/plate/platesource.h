// platesource: the plates of one input, one plate at a time, so that a run over many plates holds only the
// plates being fitted, not the whole input.
//
// Opening checks the whole input (every row and setting line) before the first plate is handed out, so bad
// input stops a run before anything is fitted or written.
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
  // Called for every well while the input is checked, with the input's setting lines: a non-empty message
  // refuses the input at that well (e.g. a dose the plate's model cannot take). Empty: no such check.
  std::function<std::string(const SettingLines& FileSettings, const PlateWell& Well)> CheckWell;
};

class PlateSource {
 public:
  virtual ~PlateSource() = default;
  // The input's name as messages and outputs give it ("<stdin>" for standard input).
  virtual const std::string& Name() const = 0;
  // The input's "# key: value" lines (the defaults of its plates).
  virtual const SettingLines& Settings() const = 0;
  // Moves the next plate, in order of first appearance, into Out; false after the last. Throws
  // PlateReadError when the input cannot be read any further.
  virtual bool Next(Plate& Out) = 0;
  // What the reader noticed without refusing the input (one line each), in order.
  virtual const std::vector<std::string>& Notes() const = 0;
};

// The plate file at Path ("-": the bytes of In). Throws PlateReadError.
std::unique_ptr<PlateSource> OpenPlateSource(const std::string& Path, std::istream& In,
                                             const PlateReadOptions& Options = {});

// Plates already in memory (a reader's export combined with its layout), with their notes.
std::unique_ptr<PlateSource> PlateSourceOf(PlateFile File, std::vector<std::string> Notes = {});

}  // namespace quorvel
