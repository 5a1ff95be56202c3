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

bool StartsFormula(std::string_view field) {
  return !field.empty() &&
         std::string_view("=+-@\t\r'").find(field.front()) != std::string_view::npos;
}

void AppendField(std::string& csv, std::u16string_view text, CsvFormulas formulas) {
  std::string field = ReplaceNul(ToUtf8(text));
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

// The exported columns' texts of a row, without a copy.
std::array<std::u16string_view, kResultColumns.size() - kFirstExportedColumn> ExportedTexts(
    const ShopRecord& record) {
  std::array<std::u16string_view, kResultColumns.size() - kFirstExportedColumn> texts;
  for (std::size_t i = 0; i < texts.size(); ++i)
    texts[i] = record.*kResultColumns[kFirstExportedColumn + i].Field;
  return texts;
}

// Hands the CSV to `take` in pieces, the last one possibly empty. eachRow
// calls the line it is given with the texts of every row, in order.
template <typename EachRow>
void MakeCsv(const EachRow& eachRow, CsvFormulas formulas, const TakePiece& take) {
  std::string csv(kByteOrderMark);
  std::array<std::u16string_view, kResultColumns.size() - kFirstExportedColumn> captions;
  for (std::size_t i = 0; i < captions.size(); ++i)
    captions[i] = kResultColumns[kFirstExportedColumn + i].Caption;
  // The captions hold no formula.
  AppendLine(csv, captions, CsvFormulas::Raw);
  eachRow([&](const auto& texts) {
    AppendLine(csv, texts, formulas);
    if (csv.size() >= kPieceBytes) {
      take(csv);
      csv.clear();
    }
  });
  take(csv);
}

auto EachOf(const ExportRows& rows) {
  return [&rows](const auto& line) {
    const int count = rows.Count();
    for (int row = 0; row < count; ++row)
      line(rows.GetRow(row));
  };
}

auto EachOf(const ShopRecordStream& rows) {
  return [&rows](const auto& line) {
    rows([&line](const ShopRecord& row) { line(ExportedTexts(row)); });
  };
}

template <typename Rows>
void SaveCsv(const Rows& rows, CsvFormulas formulas, const std::filesystem::path& path) {
  ReplaceFile(path, [&](FileHandle file, const std::filesystem::path&) {
    MakeCsv(EachOf(rows), formulas, [&](std::string_view piece) {
      if (const int error = WriteAll(file, piece); error != 0)
        throw FileFailureOf("Cannot write file", path, error);
    });
  });
}

}  // namespace

std::string CsvText(const ExportRows& rows, CsvFormulas formulas) {
  std::string csv;
  MakeCsv(EachOf(rows), formulas, [&](std::string_view piece) { csv += piece; });
  return csv;
}

void WriteCsv(const ShopRecordStream& rows, CsvFormulas formulas, const TakePiece& take) {
  MakeCsv(EachOf(rows), formulas, take);
}

void SaveCsvFile(const ExportRows& rows, CsvFormulas formulas, const std::filesystem::path& path) {
  SaveCsv(rows, formulas, path);
}

void SaveCsvFile(const ShopRecordStream& rows, CsvFormulas formulas,
                 const std::filesystem::path& path) {
  SaveCsv(rows, formulas, path);
}

}  // namespace velkor
