#pragma once

#include "automation/Automation.h"

namespace velkor {

// A new instance of the in-process spreadsheet application: workbooks of
// sheets whose cells hold texts, saved as .xlsx files. It offers what an
// export needs and nothing more: Workbooks, ActiveWorkbook, Workbooks.Add,
// Worksheets, Name, Cells, SaveAs with FileName, and Close.
AutomationRef CreateSpreadsheetApplication();

}  // namespace velkor
