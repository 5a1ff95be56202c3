// velkor-harvest: the window's harvest from the command line. See UsageText
// and packaging/man/velkor-harvest.1.
#include <chrono>
#include <clocale>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "app/CsvFile.h"
#include "app/JsonLines.h"
#include "app/ResultListRows.h"
#include "automation/XlsxFile.h"
#include "cli/ConsoleWindow.h"
#include "cli/HarvestJournal.h"
#include "cli/HarvestOptions.h"
#include "cli/PrintableRows.h"
#include "cli/PrintableText.h"
#include "cli/StopSignals.h"
#include "export/Save2Excel.h"
#include "harvest/HarvestAbandoned.h"
#include "harvest/KeywordFile.h"
#include "harvest/OneRowPerShop.h"
#include "journal/JournalFailure.h"
#include "net/CookieFile.h"
#include "platform/AnsiCodePage.h"
#include "platform/AsciiText.h"
#include "platform/BoxTexts.h"
#include "platform/Failure.h"
#include "platform/FileFailure.h"
#include "platform/Files.h"
#include "platform/MessageOf.h"
#include "platform/PathText.h"
#include "platform/PrivateFile.h"
#include "platform/SystemError.h"
#include "platform/Terminal.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

constexpr int kCompleted = 0;
constexpr int kFailed = 1;
constexpr int kUsageError = 2;
constexpr int kNoEntries = 3;
constexpr int kShopsUnavailable = 4;

// How often a worker that waits for others looks at the shared harvest.
constexpr std::chrono::seconds kWaitForOtherWorkers{1};

// Each line of a text, as PrintableText; the "\r\n" of a socket error's
// message ends a line of its own.
void PrintLine(std::u16string_view text) {
  for (std::size_t end = text.find(u"\r\n"); end != std::u16string_view::npos;
       end = text.find(u"\r\n")) {
    WriteStandardError(PrintableText(text.substr(0, end)) + "\n");
    text.remove_prefix(end + 2);
  }
  WriteStandardError(PrintableText(text) + "\n");
}

void PrintLine(const std::string& text) {
  PrintLine(FromUtf8(text));
}

int Refuse(const std::string& reason) {
  if (!reason.empty())
    PrintLine("velkor-harvest: " + reason);
  PrintLine("Try 'velkor-harvest --help' for more information.");
  return kUsageError;
}

std::u16string FailureLine(const std::exception& failure) {
  return FailureBoxText(MessageOf(failure));
}

std::filesystem::path OutputPath(const HarvestOptions& options) {
  if (options.Kind == OutputKind::Workbook)
    return PathFromUtf16(WithWorkbookExtension(FromUtf8(options.Output)));
  return PathFromUtf8(options.Output);
}

// Rows are lost only when the file cannot be written, so the places that
// would make it fail are looked at before the run.
std::optional<std::string> OutputProblem(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty())
    folder = ".";
  const std::string cannot = "cannot write '" + Utf8Of(path) + "': ";
  const auto because = [&cannot](int systemError) {
    return cannot + ToUtf8(SystemErrorText(systemError));
  };
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    return cannot + "the folder '" + Utf8Of(folder) + "' does not exist";
  if (const int denied = WriteAccessError(folder); denied != 0)
    return because(denied);
  if (std::filesystem::is_directory(path, error))
    return because(ErrorNumberOf(KnownError::IsAFolder));
  if (std::filesystem::exists(path, error)) {
    if (const int denied = WriteAccessError(path); denied != 0)
      return because(denied);
  }
  if (const auto problem = ReplacementProblem(path))
    return cannot + "it is " + *problem;
  return std::nullopt;
}

std::u16string ReadKeywordFile(const std::string& name) {
  if (!HasKeywordFileExtension(FromUtf8(name)))
    throw Failure(u"这不是文本文件");
  KeywordFile file{PathFromUtf8(name)};
  std::u16string list;
  file.AppendLinesTo(list, AnsiCodePage::System());
  return list;
}

void WriteCsvToStandardOutput(std::string_view text) {
  if (const int error = WriteStandardOutput(text); error != 0)
    throw Failure(u"Cannot write standard output. " + SystemErrorText(error));
}

void WriteRows(const HarvestOptions& options, const ResultList& results) {
  const ResultListRows rows(results);
  const CsvFormulas formulas = options.RawCsv ? CsvFormulas::Raw : CsvFormulas::Defused;
  switch (options.Kind) {
    case OutputKind::CsvToStandardOutput:
      // A terminal would act on the escape sequences of a shop's text.
      if (IsTerminal(StandardStream::Output))
        WriteCsvToStandardOutput(CsvText(PrintableRows(rows), formulas));
      else
        WriteCsvToStandardOutput(CsvText(rows, formulas));
      return;
    case OutputKind::CsvFile:
      SaveCsvFile(rows, formulas, PathFromUtf8(options.Output));
      return;
    case OutputKind::JsonLines:
      SaveJsonLinesFile(results, PathFromUtf8(options.Output));
      return;
    case OutputKind::Workbook:
      try {
        if (!ExportToExcel(rows, FromUtf8(options.Output), [](bool) {}))
          throw Failure(u"The spreadsheet application cannot be started.");
      } catch (const Failure& failure) {
        throw FileFailureOf("Cannot write file", OutputPath(options), failure.Message());
      }
      return;
  }
}

// Writes the rows of a run, ordered by sales when asked; whether all went
// well. A sales text that the rules reject leaves every row in harvest order,
// never half-sorted: the rows are written, and the run has failed.
bool WriteResults(const HarvestOptions& options, const ResultList& harvested) {
  bool completed = true;
  const ResultList* rows = &harvested;
  ResultList sorted;
  if (options.SortBySales) {
    try {
      sorted = harvested;
      sorted.SortBySales();
      rows = &sorted;
    } catch (const Failure& failure) {
      PrintLine(FailureLine(failure));
      completed = false;
    }
  }
  try {
    WriteRows(options, *rows);
  } catch (const std::exception& failure) {
    PrintLine(FailureLine(failure));
    return false;
  }
  return completed;
}

// A journal's rows go into the CSV and JSON Lines writers as they are read,
// so that a large harvest is never held whole; a sorted list and a workbook
// take them all first.
bool StreamsJournalRows(const HarvestOptions& options) {
  return !options.SortBySales && options.Kind != OutputKind::Workbook;
}

// Whether all went well.
bool WriteJournalRows(const HarvestOptions& options, Journal& journal) {
  const ShopRecordStream rows = [&journal](const TakeShopRecord& take) { journal.EachRow(take); };
  const CsvFormulas formulas = options.RawCsv ? CsvFormulas::Raw : CsvFormulas::Defused;
  try {
    if (options.Kind == OutputKind::CsvToStandardOutput)
      WriteCsv(IsTerminal(StandardStream::Output) ? PrintableStream(rows) : rows, formulas,
               [](std::string_view piece) { WriteCsvToStandardOutput(piece); });
    else if (options.Kind == OutputKind::CsvFile)
      SaveCsvFile(rows, formulas, PathFromUtf8(options.Output));
    else
      SaveJsonLinesFile(rows, PathFromUtf8(options.Output));
  } catch (const std::exception& failure) {
    PrintLine(FailureLine(failure));
    return false;
  }
  return true;
}

// Writes the rows; whether all went well. The journal holds the rows of every
// run of the harvest, this one's too.
bool WriteOutput(const HarvestOptions& options, Journal* journal, const ResultList& harvested) {
  if (!journal)
    return WriteResults(options, harvested);
  if (StreamsJournalRows(options))
    return WriteJournalRows(options, *journal);
  ResultList kept;
  try {
    for (const ShopRecord& row : journal->Rows())
      kept.Append(row, u"http://");
  } catch (const JournalFailure& failure) {
    PrintLine(FailureLine(failure));
    return false;
  }
  return WriteResults(options, kept);
}

// Once this worker's run has gone through every page, a shared harvest still
// waits for the pages that other workers hold, asking once per wait; a page
// that a lost worker left is claimed by that question and taken over by a pass
// that begins with it, so that no pass finds nothing. A journal of one run
// waits for nothing.
void FinishWithOtherWorkers(ConsoleWindow& window, Journal& journal) {
  for (;;) {
    const Journal::Outlook outlook = journal.Look();
    if (outlook.Claimable > 0) {
      window.Run();
      continue;
    }
    if (outlook.HeldByOthers == 0) {
      window.EndWaiting();
      return;
    }
    window.WaitFor(u"Waiting for " + DecimalText(outlook.HeldByOthers) +
                       u" results pages that other workers hold",
                   kWaitForOtherWorkers);
  }
}

int Harvest(HarvestOptions options) {
  std::vector<Cookie> cookies;
  try {
    if (options.KeywordFile)
      options.Settings.KeywordListText = ReadKeywordFile(*options.KeywordFile);
    if (options.CookieFile)
      cookies = ReadCookieFile(PathFromUtf8(*options.CookieFile));
  } catch (const Failure& failure) {
    return Refuse(ToUtf8(FailureLine(failure)));
  }
  if (options.Kind != OutputKind::CsvToStandardOutput) {
    if (const auto problem = OutputProblem(OutputPath(options)))
      return Refuse(*problem);
  }
  std::unique_ptr<Journal> journal;
  if (options.Journal) {
    try {
      journal = OpenHarvestJournal(options, [](const std::u16string& warning) {
        PrintLine(u"velkor-harvest: warning: " + warning);
      });
    } catch (const JournalRefusal& refusal) {
      return Refuse(ToUtf8(refusal.Message()));
    } catch (const JournalFailure& failure) {
      PrintLine(FailureLine(failure));
      return kFailed;
    }
  }

  CatchStopSignals();
  ConsoleWindow window(options);
  window.KeepCookies(cookies);
  OneRowPerShop oneRowPerShop;
  if (journal) {
    window.Harvest().SetPlan(*journal);
    window.AlsoWhileWaiting([&journal] { journal->KeepAlive(); });
  } else if (options.Settings.Unique) {
    window.Harvest().SetPlan(oneRowPerShop);
  }
  int status = kCompleted;
  try {
    window.Run();
    if (journal)
      FinishWithOtherWorkers(window, *journal);
  } catch (const HarvestAbandoned&) {
    // A stop signal: the entry under way gives no row, the rows so far are written.
  } catch (const std::exception& failure) {
    if (journal)
      journal->RunFailed();
    PrintLine(FailureLine(failure));
    status = kFailed;
  }
  if (!WriteOutput(options, journal.get(), window.Results()))
    return kFailed;
  if (status == kCompleted && StopSignal() != 0)
    return 128 + StopSignal();
  if (status == kCompleted && window.UnavailableShops() > 0) {
    PrintLine(u"velkor-harvest: completed, except " + DecimalText(window.UnavailableShops()) +
              u" shops whose pages could not be fetched for now" +
              (journal ? u"; the same command run again fetches them" : u""));
    return kShopsUnavailable;
  }
  if (status == kCompleted && window.NoResultsPageHeldEntries())
    return kNoEntries;
  return status;
}

int Main(int argc, char** argv) {
  // The locale's character set is the code page of keyword files.
  std::setlocale(LC_ALL, "");
  const CommandLine line = ReadCommandLine(CommandLineArguments(argc, argv));
  if (const auto* error = std::get_if<UsageError>(&line))
    return Refuse(error->Reason);
  if (const auto* request = std::get_if<InformationRequest>(&line)) {
    std::string text;
    switch (*request) {
      case InformationRequest::Help:
        text = UsageText();
        break;
      case InformationRequest::Version:
        text = "velkor-harvest (Velkor) " VELKOR_VERSION "\n";
        break;
      case InformationRequest::ListFilters:
        text = FilterListsText();
        break;
    }
    return WriteStandardOutput(text) == 0 ? kCompleted : kFailed;
  }
  return Harvest(std::get<HarvestOptions>(line));
}

}  // namespace
}  // namespace velkor

int main(int argc, char** argv) {
  return velkor::Main(argc, argv);
}
