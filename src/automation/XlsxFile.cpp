#include "automation/XlsxFile.h"

#include <xlsxwriter.h>

#include <filesystem>
#include <memory>

#include "automation/Automation.h"
#include "output/ReplaceFile.h"
#include "platform/FileFailure.h"
#include "platform/PathText.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

struct WorkbookFree {
  void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using WorkbookHandle = std::unique_ptr<lxw_workbook, WorkbookFree>;

[[noreturn]] void FailWith(lxw_error error) {
  throw AutomationFailure(FromUtf8(lxw_strerror(error)));
}

void Check(lxw_error error) {
  if (error != LXW_NO_ERROR) {
    FailWith(error);
  }
}

void WriteSheet(lxw_workbook* workbook, const SheetToWrite& sheet) {
  const std::string name = ToUtf8(sheet.Name);
  Check(workbook_validate_sheet_name(workbook, name.c_str()));
  lxw_worksheet* worksheet = workbook_add_worksheet(workbook, name.c_str());
  if (worksheet == nullptr) {
    throw AutomationFailure(u"Cannot add the sheet \"" + sheet.Name + u"\" to the workbook");
  }
  std::string text;
  sheet.Cells->ForEachInRowOrder(
      [&](std::uint32_t row, std::uint16_t column, std::string_view utf8) {
        text.assign(utf8);
        Check(worksheet_write_string(worksheet, row, column, text.c_str(), nullptr));
      });
}

}  // namespace

std::u16string WithWorkbookExtension(std::u16string_view path) {
  const std::u16string name = Utf16Of(PathFromUtf16(path).filename());
  const std::size_t dot = name.rfind(u'.');
  const bool hasExtension = dot != std::u16string_view::npos && dot + 1 < name.size();
  return hasExtension ? std::u16string(path) : std::u16string(path) + u".xlsx";
}

void WriteXlsxFile(std::u16string_view path, std::span<const SheetToWrite> sheets) {
  try {
    ReplaceFile(PathFromUtf16(path), [&](FileHandle, const std::filesystem::path& temporary) {
      lxw_workbook_options options{};
      // Rows go to a temporary file as they are written instead of staying in memory.
      options.constant_memory = LXW_TRUE;
      // The library opens the file with fopen: a mingw-w64 build of it takes an
      // ANSI code page's name there.
      WorkbookHandle workbook(workbook_new_opt(NarrowPathOf(temporary).c_str(), &options));
      if (!workbook) {
        throw AutomationFailure(u"Cannot create the workbook \"" + std::u16string(path) + u"\"");
      }
      for (const SheetToWrite& sheet : sheets) {
        WriteSheet(workbook.get(), sheet);
      }
      // The library writes the file here and lets the workbook go whatever the outcome.
      Check(workbook_close(workbook.release()));
    });
  } catch (const FileFailure&) {
    // The file could not be made or put in place: what the library says when it
    // cannot create the file.
    FailWith(LXW_ERROR_CREATING_XLSX_FILE);
  }
}

}  // namespace velkor
