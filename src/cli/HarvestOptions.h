#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "harvest/SearchSettings.h"
#include "journal/HarvestSettings.h"

namespace velkor {

// Whether --journal names a harvest shared in PostgreSQL rather than a file.
bool IsDatabaseUri(std::string_view journal);

// How velkor-harvest writes its rows, by the name given to --output.
enum class OutputKind { Workbook, CsvFile, CsvToStandardOutput, JsonLines };

// A harvest as the command line asks for it, and how its rows are written.
struct HarvestOptions {
  // The harvest, its texts those the window's controls would hold; the
  // keyword list is read from --keyword-file when that is given.
  SearchSettings Settings;
  // The settings of the harvest that the command line gave, the keyword list
  // when it is an argument; a journal's stand for the others when no keyword
  // list is given.
  std::set<HarvestSetting> SettingsGiven;
  std::optional<std::string> KeywordFile;
  std::string Output;
  OutputKind Kind = OutputKind::Workbook;
  bool SortBySales = false;
  bool RawCsv = false;  // CSV texts as they are, with no apostrophe before a formula
  std::optional<std::string> CookieFile;
  std::optional<std::string> Journal;  // a file name, or a PostgreSQL URI
  // How long a shared journal's claim on a results page holds after its last
  // renewal.
  std::chrono::seconds ClaimExpiry{0};
  // --retry-waits and --max-wait; the programs' own when not given.
  std::optional<std::vector<std::chrono::milliseconds>> RetryWaits;
  std::optional<std::chrono::seconds> MaxWait;
};

// Whether the harvest's keyword list is given, as an argument or a file.
bool KeywordsGiven(const HarvestOptions& options);

enum class InformationRequest { Help, Version, ListFilters };

// Why the command line cannot be run: one line, printed before the usage hint.
struct UsageError {
  std::string Reason;
};

using CommandLine = std::variant<HarvestOptions, InformationRequest, UsageError>;

// Reads the arguments after the program's name, as UTF-8, with their options
// in GNU style (LongOptionReader: "--pages 2", "--pages=2", "--" ends the
// options) and checks what can be checked before any request: the page count,
// the filter texts, the priority, the output name and the search endpoint.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
std::string UsageText();

// The text of --list-filters.
std::string FilterListsText();

}  // namespace velkor
