/*
 * Writes a workbook through libxlsxwriter and turns the library's failures into exceptions that
 * name the output path. A book is opened by the constructor, filled by adding sheets, claiming
 * rows with NextRow and writing cells into them, and finished by Close, the one place that commits
 * the file. Calls whose printed complaints matter run inside XlsxQuietly, and that text reaches
 * Fail as the likelier explanation.
 */
#include "tool/xlsxbook.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace quorvel {

// Swaps the process-wide stderr for a memory stream while Run works and returns what was printed.
// If the stream cannot be opened, Run still runs and the result is empty.
std::string XlsxQuietly(const std::function<void()>& Run) {
  char* Buffer = nullptr;
  std::size_t Size = 0;
  std::FILE* Capture = ::open_memstream(&Buffer, &Size);
  std::FILE* Saved = stderr;
  if (Capture != nullptr) stderr = Capture;
  Run();
  stderr = Saved;
  std::string Said;
  if (Capture != nullptr) {
    // Closing comes first: Buffer and Size are only dependable after a flush or close, and the
    // buffer is then the caller's to free.
    std::fclose(Capture);
    Said.assign(Buffer, Size);
    std::free(Buffer);
  }
  return Said;
}

XlsxBook::XlsxBook(const std::string& Path) : File(Path) {
  lxw_workbook_options Options{};
  // Each row goes to a temporary file of the library's as it is written: memory stays flat.
  Options.constant_memory = LXW_TRUE;
  Options.use_zip64 = LXW_TRUE;
  const std::string Name = File.OpenName();
  const std::string Said = XlsxQuietly([&] { Book = workbook_new_opt(Name.c_str(), &Options); });
  if (Book == nullptr) Fail(Said, LXW_ERROR_CREATING_XLSX_FILE);
  Bold = workbook_add_format(Book);
  format_set_bold(Bold);
}

XlsxBook::~XlsxBook() {
  if (Book != nullptr) lxw_workbook_free(Book);
}

// An error of the library as the tool's: what the system said when the library quotes it, else the library's
// words for the code.
void XlsxBook::Fail(const std::string& Said, lxw_error Error) const {
  constexpr std::string_view System = "System error = ";
  std::string Why;
  if (const std::size_t At = Said.find(System); At != std::string::npos) {
    // "System error = Permission denied\n" becomes "Permission denied".
    Why = Said.substr(At + System.size());
    while (!Why.empty() && (Why.back() == '\n' || Why.back() == '\r' || Why.back() == '.')) Why.pop_back();
  }
  if (Why.empty()) Why = lxw_strerror(Error);
  throw std::runtime_error("cannot write '" + File.Path() + "': " + Why);
}

void XlsxBook::Check(lxw_error Error, const std::string& Said) const {
  if (Error != LXW_NO_ERROR) Fail(Said, Error);
}

XlsxBook::Sheet XlsxBook::AddSheet(const char* Name, const std::vector<const char*>& Header) {
  Sheet S;
  S.Name = Name;
  const std::string Said = XlsxQuietly([&] { S.Sheet = workbook_add_worksheet(Book, Name); });
  // A sheet pointer alone does not prove success, so a printed error counts as failure too.
  if (S.Sheet == nullptr || Said.find("[ERROR]") != std::string::npos) Fail(Said, LXW_ERROR_CREATING_TMPFILE);
  if (Header.empty()) return S;
  const lxw_row_t Row = NextRow(S);
  for (std::size_t C = 0; C < Header.size(); ++C)
    Check(worksheet_write_string(S.Sheet, Row, static_cast<lxw_col_t>(C), Header[C], Bold));
  return S;
}

// Claims Rows consecutive rows and returns the first, zero-based. With Next at 1,048,575 one more
// row still fits; the following call throws. Rows only move forward, as constant-memory mode
// requires.
lxw_row_t XlsxBook::NextRow(Sheet& S, lxw_row_t Rows) {
  if (S.Next + Rows > LXW_ROW_MAX)
    throw std::runtime_error("cannot write '" + File.Path() + "': the sheet '" + S.Name +
                             "' would need more than 1,048,576 rows (write CSV or JSON instead)");
  const lxw_row_t Row = S.Next;
  S.Next += Rows;
  return Row;
}

void XlsxBook::Text(const Sheet& S, lxw_row_t Row, lxw_col_t Col, std::string_view Text) {
  if (!Text.empty()) Check(worksheet_write_string(S.Sheet, Row, Col, std::string(Text).c_str(), nullptr));
}

void XlsxBook::Number(const Sheet& S, lxw_row_t Row, lxw_col_t Col, double Value) {
  // NaN and infinities leave the cell unwritten.
  if (std::isfinite(Value)) Check(worksheet_write_number(S.Sheet, Row, Col, Value, nullptr));
}

void XlsxBook::YesNo(const Sheet& S, lxw_row_t Row, lxw_col_t Col, bool Value) {
  Text(S, Row, Col, Value ? "yes" : "no");
}

void XlsxBook::Picture(const Sheet& S, lxw_row_t Row, lxw_col_t Col, const std::string& Png) {
  if (Png.empty()) return;
  lxw_error Error = LXW_NO_ERROR;
  const std::string Said = XlsxQuietly([&] {
    Error = worksheet_insert_image_buffer(S.Sheet, Row, Col, reinterpret_cast<const unsigned char*>(Png.data()),
                                          Png.size());
  });
  Check(Error, Said);
}

void XlsxBook::Close() {
  // workbook_close frees the workbook even when it fails, so Book is cleared first to keep the
  // destructor from freeing it again.
  lxw_workbook* Closing = Book;
  Book = nullptr;
  lxw_error Error = LXW_NO_ERROR;
  const std::string Said = XlsxQuietly([&] { Error = workbook_close(Closing); });
  Check(Error, Said);
  // Reached only when Check did not throw.
  File.Commit();
}

}  // namespace quorvel
