#include "app/CsvFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "harvest/ResultColumns.h"
#include "output/WriteAll.h"
#include "platform/FileFailure.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

void AppendField(std::string& csv, std::u16string_view text) {
  const std::string field = ToUtf8(text);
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
void AppendLine(std::string& csv, const Texts& texts) {
  bool first = true;
  for (const auto& text : texts) {
    if (!first)
      csv += ',';
    first = false;
    AppendField(csv, text);
  }
  csv += kLineEnd;
}

}  // namespace

std::string CsvText(const ExportRows& rows) {
  std::string csv(kByteOrderMark);
  std::array<std::u16string_view, kResultColumns.size() - kFirstExportedColumn> captions;
  for (std::size_t i = 0; i < captions.size(); ++i)
    captions[i] = kResultColumns[kFirstExportedColumn + i].Caption;
  AppendLine(csv, captions);
  const int count = rows.Count();
  for (int row = 0; row < count; ++row)
    AppendLine(csv, rows.GetRow(row));
  return csv;
}

void SaveCsvFile(const ExportRows& rows, const std::filesystem::path& path) {
  const std::string csv = CsvText(rows);
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0)
    throw FileFailureOf("Cannot write file", path, errno);
  if (const int error = WriteAll(file, csv); error != 0) {
    ::close(file);
    throw FileFailureOf("Cannot write file", path, error);
  }
  if (::close(file) != 0)
    throw FileFailureOf("Cannot write file", path, errno);
}

}  // namespace velkor
