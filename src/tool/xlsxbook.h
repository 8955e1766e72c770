// xlsxbook: a workbook written row by row (libxlsxwriter in constant memory) into a file that is replaced
// atomically when the workbook is complete. The library's complaints, which it prints on C's standard error
// itself, become the messages of std::runtime_error ("cannot write 'run.xlsx': ..."): nothing reaches the
// terminal. Only the writing thread may write to C's stderr while a workbook is open.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <xlsxwriter.h>

#include "plate/atomicfile.h"

namespace quorvel {

class XlsxBook {
 public:
  struct Sheet {
    lxw_worksheet* Sheet = nullptr;
    const char* Name = "";
    lxw_row_t Next = 0;
  };

  // Begins the workbook at Path (written to a temporary file until Close). Throws std::runtime_error.
  explicit XlsxBook(const std::string& Path);
  ~XlsxBook();
  XlsxBook(const XlsxBook&) = delete;
  XlsxBook& operator=(const XlsxBook&) = delete;

  // A worksheet, with a bold header row when Header is not empty.
  Sheet AddSheet(const char* Name, const std::vector<const char*>& Header = {});
  // The first of Rows rows reserved on S; throws when the sheet would pass the format's 1,048,576 rows.
  lxw_row_t NextRow(Sheet& S, lxw_row_t Rows = 1);

  // A cell: a text (nothing when empty), a number (nothing when not finite), a yes/no, a PNG picture.
  void Text(const Sheet& S, lxw_row_t Row, lxw_col_t Col, std::string_view Text);
  void Number(const Sheet& S, lxw_row_t Row, lxw_col_t Col, double Value);
  void YesNo(const Sheet& S, lxw_row_t Row, lxw_col_t Col, bool Value);
  void Picture(const Sheet& S, lxw_row_t Row, lxw_col_t Col, const std::string& Png);

  // Throws the tool's message for an error of the library (Said: what it printed meanwhile).
  void Check(lxw_error Error, const std::string& Said = {}) const;

  // Completes the workbook and puts it in place. A book destroyed before leaves the file as it was.
  void Close();

 private:
  [[noreturn]] void Fail(const std::string& Said, lxw_error Error) const;

  AtomicFile File;
  lxw_workbook* Book = nullptr;
  lxw_format* Bold = nullptr;
};

// Runs Run with C's stderr pointed at a buffer (glibc's stderr is a variable) and returns what was written there.
std::string XlsxQuietly(const std::function<void()>& Run);

}  // namespace quorvel
