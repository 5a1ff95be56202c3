/*
 * Makes CSV from exported rows in one place, MakeCsv, and lets two callers choose where its pieces
 * go: CsvText joins them into a string, SaveCsvFile writes them to the file ReplaceFile hands it.
 * Each field is converted to UTF-8, then defused if asked, and quoted last.
 */
#include "app/CsvFile.h"

#include <array>
#include <functional>
#include <string_view>

#include "harvest/ResultColumns.h"
#include "output/ReplaceFile.h"
#include "platform/FileFailure.h"
#include "platform/Files.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
// A file is written in pieces of about this many bytes, so that many rows
// need no second copy of themselves.
constexpr std::size_t kPieceBytes = 1 << 20;

using TakePiece = std::function<void(std::string_view piece)>;

// Looking at one byte is enough: the characters sought are ASCII, and a longer UTF-8 sequence
// begins with a byte of 0x80 or more.
bool StartsFormula(std::string_view field) {
  return !field.empty() &&
         std::string_view("=+-@\t\r'").find(field.front()) != std::string_view::npos;
}

void AppendField(std::string& csv, std::u16string_view text, CsvFormulas formulas) {
  std::string field = ToUtf8(text);
  // Comes before the search for quotes and commas, so that the apostrophe lands inside the quotes:
  // =A1,"x" is written as "'=A1,""x""".
  if (formulas == CsvFormulas::Defused && StartsFormula(field))
    field.insert(0, 1, '\'');
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
    csv += field;
    return;
  }
  csv += '"';
  for (const char c : field) {
    if (c == '"')
      csv += '"';
    csv += c;
  }
  csv += '"';
}

template <typename Texts>
void AppendLine(std::string& csv, const Texts& texts, CsvFormulas formulas) {
  bool first = true;
  for (const auto& text : texts) {
    if (!first)
      csv += ',';
    first = false;
    AppendField(csv, text, formulas);
  }
  csv += kLineEnd;
}

// Hands the CSV to `take` in pieces, the last one possibly empty.
void MakeCsv(const ExportRows& rows, CsvFormulas formulas, const TakePiece& take) {
  std::string csv(kByteOrderMark);
  std::array<std::u16string_view, kResultColumns.size() - kFirstExportedColumn> captions;
  for (std::size_t i = 0; i < captions.size(); ++i)
    captions[i] = kResultColumns[kFirstExportedColumn + i].Caption;
  // The captions hold no formula.
  AppendLine(csv, captions, CsvFormulas::Raw);
  const int count = rows.Count();
  for (int row = 0; row < count; ++row) {
    AppendLine(csv, rows.GetRow(row), formulas);
    // Tested only after a whole row, so a piece never ends inside a line, but may run past the
    // limit by part of a row.
    if (csv.size() >= kPieceBytes) {
      take(csv);
      csv.clear();
    }
  }
  // Without rows this is the only call, and its piece holds the byte-order mark and the captions.
  take(csv);
}

}  // namespace

std::string CsvText(const ExportRows& rows, CsvFormulas formulas) {
  std::string csv;
  MakeCsv(rows, formulas, [&](std::string_view piece) { csv += piece; });
  return csv;
}

void SaveCsvFile(const ExportRows& rows, CsvFormulas formulas, const std::filesystem::path& path) {
  ReplaceFile(path, [&](FileHandle file, const std::filesystem::path&) {
    MakeCsv(rows, formulas, [&](std::string_view piece) {
      // The exception passes out through MakeCsv, so no further row is read after a failed write.
      if (const int error = WriteAll(file, piece); error != 0)
        throw FileFailureOf("Cannot write file", path, error);
    });
  });
}

}  // namespace velkor
