#include "cli/HarvestOptions.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/RetrySettings.h"
#include "app/SearchEndpoint.h"
#include "automation/XlsxFile.h"
#include "cli/LongOptions.h"
#include "harvest/MarketSettings.h"
#include "harvest/PageCount.h"
#include "harvest/SearchFilters.h"
#include "platform/AsciiText.h"
#include "platform/Utf.h"
#include "postgres/DatabaseUri.h"

namespace velkor {

namespace {

// Like the window, which opens with 3 in its page-count box.
constexpr char16_t kStartPageCount[] = u"3";
// Five minutes: long enough for any fetch between two renewals, short enough
// that a lost worker's page is taken over soon.
constexpr std::chrono::seconds kDefaultClaimExpiry{300};

enum Option {
  kKeywordFile,
  kPages,
  kShopType,
  kRegion,
  kRating,
  kPriority,
  kOutput,
  kSortBySales,
  kSearchEndpoint,
  kRawCsv,
  kCookies,
  kJournal,
  kClaimExpiry,
  kUnique,
  kRetryWaits,
  kMaxWait,
  kListFilters,
  kHelp,
  kVersion,
};

constexpr LongOption kOptions[] = {
    {"keyword-file", true, kKeywordFile},
    {"pages", true, kPages},
    {"shop-type", true, kShopType},
    {"region", true, kRegion},
    {"rating", true, kRating},
    {"priority", true, kPriority},
    {"output", true, kOutput},
    {"sort-by-sales", false, kSortBySales},
    {"search-endpoint", true, kSearchEndpoint},
    {"raw-csv", false, kRawCsv},
    {"cookies", true, kCookies},
    {"journal", true, kJournal},
    {"claim-expiry", true, kClaimExpiry},
    {"unique", false, kUnique},
    {"retry-waits", true, kRetryWaits},
    {"max-wait", true, kMaxWait},
    {"list-filters", false, kListFilters},
    {"help", false, kHelp},
    {"version", false, kVersion},
};

std::string Utf8(std::u16string_view text) {
  return ToUtf8(text);
}

bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view ending) {
  // The length is tested first because the subtraction is unsigned: for a text shorter than the
  // ending it would wrap, and substr would throw. For "a.csv" and ".csv" the comparison starts at
  // 5 - 4 = 1.
  return text.size() >= ending.size() &&
         EqualsIgnoringAsciiCase(text.substr(text.size() - ending.size()), ending);
}

std::optional<OutputKind> KindOf(const std::string& output) {
  if (output == "-")
    return OutputKind::CsvToStandardOutput;
  if (EndsWithIgnoringAsciiCase(output, ".csv"))
    return OutputKind::CsvFile;
  if (EndsWithIgnoringAsciiCase(output, ".jsonl"))
    return OutputKind::JsonLines;
  if (EndsWithIgnoringAsciiCase(ToUtf8(WithWorkbookExtension(FromUtf8(output))), ".xlsx"))
    return OutputKind::Workbook;
  return std::nullopt;
}

// The window refuses an empty filter text; here a text that is not on the
// list is refused the same way, with the same message.
std::optional<std::string> FilterProblem(const SearchSettings& settings) {
  const std::pair<const FilterList&, const std::u16string&> filters[] = {
      {ShopTypeList(), settings.ShopType},
      {RegionList(), settings.Region},
      {RatingList(), settings.RatingThreshold}};
  for (const auto& [list, text] : filters) {
    if (!IsListed(list, text))
      return Utf8(list.Refusal);
  }
  return std::nullopt;
}

// The texts of options that are checked, in their turn, before the harvest's
// settings take them.
struct UncheckedTexts {
  std::u16string PageCount = kStartPageCount;
  std::optional<std::string> SearchEndpoint;
};

CommandLine Check(HarvestOptions options, const UncheckedTexts& texts) {
  if (options.SettingsGiven.contains(HarvestSetting::KeywordList) && options.KeywordFile)
    return UsageError{"give either a keyword list or --keyword-file, not both"};
  if (!KeywordsGiven(options) && !options.Journal)
    return UsageError{"missing keyword list"};
  const std::optional<int> pageCount = ReadPageCount(texts.PageCount);
  if (!pageCount)
    return UsageError{Utf8(kPageCountRefusal)};
  options.Settings.PageCount = *pageCount;
  if (const auto problem = FilterProblem(options.Settings))
    return UsageError{*problem};
  if (options.Output.empty())
    return UsageError{"missing --output FILE"};
  const std::optional<OutputKind> kind = KindOf(options.Output);
  if (!kind)
    return UsageError{"--output must name an .xlsx, .csv or .jsonl file, or - for standard output"};
  options.Kind = *kind;
  if (options.Journal && options.Journal->empty())
    return UsageError{"--journal needs a file name or a PostgreSQL URI"};
  if (texts.SearchEndpoint) {
    if (const auto problem = SearchEndpointProblem(*texts.SearchEndpoint))
      return UsageError{*problem};
    options.Settings.SearchEndpoint = FromUtf8(*texts.SearchEndpoint);
  }
  return options;
}

// Seconds with at most three decimals ("15", "0.25"), as milliseconds.
std::optional<std::chrono::milliseconds> ReadSeconds(std::string_view text) {
  constexpr std::size_t kMostWholeDigits = 6;
  constexpr std::size_t kMostDecimals = 3;
  const std::size_t point = text.find('.');
  const std::optional<std::int64_t> whole = ParseDecimal(text.substr(0, point), kMostWholeDigits);
  if (!whole)
    return std::nullopt;
  std::int64_t milliseconds = *whole * 1000;
  if (point != std::string_view::npos) {
    const std::string_view decimals = text.substr(point + 1);
    const std::optional<std::int64_t> fraction = ParseDecimal(decimals, kMostDecimals);
    if (!fraction)
      return std::nullopt;
    std::int64_t scale = 1;
    for (std::size_t digit = decimals.size(); digit < kMostDecimals; ++digit)
      scale *= 10;
    milliseconds += *fraction * scale;
  }
  return std::chrono::milliseconds(milliseconds);
}

std::optional<std::vector<std::chrono::milliseconds>> ReadWaitList(std::string_view text) {
  std::vector<std::chrono::milliseconds> waits;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::optional<std::chrono::milliseconds> wait = ReadSeconds(text.substr(0, comma));
    if (!wait)
      return std::nullopt;
    waits.push_back(*wait);
    if (comma == std::string_view::npos)
      return waits;
    text.remove_prefix(comma + 1);
  }
}

// The waits as --retry-waits reads them, so that the help shows the defaults
// that the program uses.
std::string SecondsList(const std::vector<std::chrono::milliseconds>& waits) {
  std::string text;
  for (const std::chrono::milliseconds wait : waits) {
    if (!text.empty())
      text += ',';
    text += std::to_string(wait.count() / 1000);
    if (const auto fraction = wait.count() % 1000) {
      std::string decimals = std::to_string(1000 + fraction).substr(1);
      decimals.erase(decimals.find_last_not_of('0') + 1);
      text += '.' + decimals;
    }
  }
  return text;
}

// Gives a heading such as "--region (default 所有地区):" and below it one entry a line, indented by
// two blanks.
void AppendList(std::string& text, std::string_view option, const FilterList& list) {
  text += option;
  text += " (default " + Utf8(list.StartText) + "):\n";
  for (const FilterEntry& entry : list.Entries)
    text += "  " + Utf8(entry.Text) + "\n";
}

}  // namespace

bool IsDatabaseUri(std::string_view journal) {
  return IsPostgresUri(journal);
}

bool KeywordsGiven(const HarvestOptions& options) {
  return options.SettingsGiven.contains(HarvestSetting::KeywordList) ||
         options.KeywordFile.has_value();
}

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  HarvestOptions options;
  options.Settings.ShopType = ShopTypeList().StartText;
  options.Settings.Region = RegionList().StartText;
  options.Settings.RatingThreshold = RatingList().StartText;
  options.Settings.ContactPriority = ContactPriority::PhoneFirst;
  options.Settings.SearchEndpoint = CompiledMarketSettings().SearchEndpoint;
  options.ClaimExpiry = kDefaultClaimExpiry;
  UncheckedTexts texts;
  std::optional<InformationRequest> request;
  bool claimExpiryGiven = false;
  LongOptionReader reader(arguments, kOptions);
  for (;;) {
    const OptionStep step = reader.Next();
    if (const auto* error = std::get_if<OptionError>(&step))
      return UsageError{error->Reason};
    if (std::holds_alternative<OptionsEnd>(step))
      break;
    const auto& [option, value] = std::get<FoundOption>(step);
    switch (option) {
      case kKeywordFile:
        options.KeywordFile = value;
        break;
      case kPages:
        texts.PageCount = FromUtf8(value);
        options.SettingsGiven.insert(HarvestSetting::PageCount);
        break;
      case kShopType:
        options.Settings.ShopType = FromUtf8(value);
        options.SettingsGiven.insert(HarvestSetting::ShopType);
        break;
      case kRegion:
        options.Settings.Region = FromUtf8(value);
        options.SettingsGiven.insert(HarvestSetting::Region);
        break;
      case kRating:
        options.Settings.RatingThreshold = FromUtf8(value);
        options.SettingsGiven.insert(HarvestSetting::RatingThreshold);
        break;
      case kPriority:
        options.SettingsGiven.insert(HarvestSetting::ContactPriority);
        if (value == "phone")
          options.Settings.ContactPriority = ContactPriority::PhoneFirst;
        else if (value == "wangwang")
          options.Settings.ContactPriority = ContactPriority::WangwangFirst;
        else
          return UsageError{"--priority must be phone or wangwang"};
        break;
      case kOutput:
        options.Output = value;
        break;
      case kSortBySales:
        options.SortBySales = true;
        break;
      case kSearchEndpoint:
        texts.SearchEndpoint = value;
        options.SettingsGiven.insert(HarvestSetting::SearchEndpoint);
        break;
      case kJournal:
        options.Journal = value;
        break;
      case kClaimExpiry:
        claimExpiryGiven = true;
        if (const auto seconds = ParseDecimal(value, 9); seconds && *seconds > 0)
          options.ClaimExpiry = std::chrono::seconds(*seconds);
        else
          return UsageError{"--claim-expiry must be a whole number of seconds above 0"};
        break;
      case kUnique:
        options.Settings.Unique = true;
        options.SettingsGiven.insert(HarvestSetting::Unique);
        break;
      case kRetryWaits:
        options.RetryWaits = ReadWaitList(value);
        if (!options.RetryWaits)
          return UsageError{
              "--retry-waits must be seconds separated by commas, such as 15,30,60,120"};
        break;
      case kMaxWait:
        if (const auto seconds = ParseDecimal(value, 9))
          options.MaxWait = std::chrono::seconds(*seconds);
        else
          return UsageError{"--max-wait must be a whole number of seconds"};
        break;
      case kRawCsv:
        options.RawCsv = true;
        break;
      case kCookies:
        options.CookieFile = value;
        break;
      case kListFilters:
        request = request.value_or(InformationRequest::ListFilters);
        break;
      case kHelp:
        request = InformationRequest::Help;
        break;
      case kVersion:
        if (request != InformationRequest::Help)
          request = InformationRequest::Version;
        break;
    }
  }
  if (request)
    return *request;
  if (claimExpiryGiven && !(options.Journal && IsDatabaseUri(*options.Journal)))
    return UsageError{"--claim-expiry needs a --journal shared in PostgreSQL"};
  const std::vector<std::string>& operands = reader.Operands();
  if (!operands.empty()) {
    options.Settings.KeywordListText = FromUtf8(operands[0]);
    options.SettingsGiven.insert(HarvestSetting::KeywordList);
  }
  if (operands.size() > 1)
    return UsageError{"unexpected argument '" + operands[1] +
                      "'; quote a keyword list that holds blanks"};
  return Check(std::move(options), texts);
}

std::string UsageText() {
  const RetrySettings retry;
  return "Usage: velkor-harvest [OPTION]... --output FILE KEYWORD-LIST\n"
         "   or: velkor-harvest [OPTION]... --output FILE --keyword-file FILE\n"
         "   or: velkor-harvest [OPTION]... --output FILE --journal FILE\n"
         "Search the marketplace's shops for every keyword and write the shops found,\n"
         "the same rows the Velkor window lists and exports.\n"
         "\n"
         "KEYWORD-LIST separates keywords by \"|\" and blanks; double quotes group.\n"
         "\n"
         "  --keyword-file FILE   read the keyword list from a .txt file, one keyword\n"
         "                          a line, in the locale's character set\n"
         "  --pages N             results pages per keyword (default " +
         Utf8(kStartPageCount) +
         ")\n"
         "  --shop-type TEXT      shop type filter (default " +
         Utf8(ShopTypeList().StartText) +
         ")\n"
         "  --region TEXT         region filter (default " +
         Utf8(RegionList().StartText) +
         ")\n"
         "  --rating TEXT         positive-rating filter (default " +
         Utf8(RatingList().StartText) +
         ")\n"
         "  --list-filters        print the accepted texts of the three filters and exit\n"
         "  --priority phone|wangwang\n"
         "                        which contact a shop must have to be listed\n"
         "                          (default phone)\n"
         "  --output FILE         required: FILE.xlsx (a name without an extension\n"
         "                          gets .xlsx), FILE.csv (UTF-8), FILE.jsonl (JSON\n"
         "                          Lines: one object a row, its eight fields as\n"
         "                          strings), or - for CSV on standard output\n"
         "  --sort-by-sales       order the rows by sales, largest first, before writing\n"
         "  --raw-csv             write CSV texts exactly as found; without it a text\n"
         "                          beginning with = + - @ ', a tab or a carriage\n"
         "                          return gets an apostrophe (') in front, so that\n"
         "                          a spreadsheet program takes no formula from it\n"
         "                          (the .xlsx holds every text unchanged)\n"
         "  --search-endpoint URL the marketplace's shop search: scheme, host and\n"
         "                          optional port, no trailing / (default: the\n"
         "                          compiled-in one)\n"
         "  --cookies FILE        put the cookies of FILE, a cookie file in the\n"
         "                          Netscape format (as curl -b reads it), into the\n"
         "                          cookie store before the first request; the file\n"
         "                          is never written and its values never printed\n"
         "  --journal FILE        keep the harvest in FILE (an SQLite database) as it\n"
         "                          goes; the same command run again resumes it. Without\n"
         "                          a keyword list, the harvest in FILE is resumed, or\n"
         "                          written again when it is finished\n"
         "  --journal postgresql://USER@HOST/DATABASE\n"
         "                        share the harvest with every worker given the same\n"
         "                          database (a libpq URI; the password best in\n"
         "                          ~/.pgpass or PGPASSWORD, never printed): each\n"
         "                          results page is claimed by one worker, and every\n"
         "                          worker writes the whole harvest once it is done\n"
         "  --claim-expiry SECONDS\n"
         "                        how long a shared worker's claim on a page holds\n"
         "                          after its last renewal (default " +
         std::to_string(kDefaultClaimExpiry.count()) +
         ")\n"
         "  --unique              one row per shop: skip a shop this harvest has\n"
         "                          handled before\n"
         "  --retry-waits LIST    seconds to wait before asking again for a page that\n"
         "                          failed for a reason that passes (a 429, 502, 503\n"
         "                          or 504 without Retry-After, a refused or reset\n"
         "                          connection, a name server that asks to try again,\n"
         "                          Read timed out.), each wait drawn between half\n"
         "                          of it and all of it; the last stands for later\n"
         "                          repeats (default " +
         SecondsList(retry.Waits) +
         "). A request goes out\n"
         "                          at most " +
         std::to_string(retry.MostSends) +
         " times\n"
         "  --max-wait SECONDS    the longest one wait (default " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(retry.MaxWait).count()) +
         "); a 429 or 503\n"
         "                          with Retry-After waits as long as it asks, and\n"
         "                          fails at once when that is longer\n"
         "  --help                display this help and exit\n"
         "  --version             output version information and exit\n"
         "\n"
         "Progress goes to standard error, its control characters shown as U+FFFD.\n"
         "The first Ctrl-C or SIGTERM gives up the page being fetched at once and writes\n"
         "the rows found so far; a second one ends the program at once.\n"
         "\n"
         "A resumable harvest: stopped, failed or killed, the same command goes on where\n"
         "it stopped, and a finished journal writes its rows again in any format:\n"
         "  velkor-harvest --journal shops.journal --pages 100 --keyword-file kw.txt \\\n"
         "    --output shops.xlsx\n"
         "  velkor-harvest --journal shops.journal --output shops.csv\n"
         "\n"
         "Exit status: 0 when the search completed and the file was written; 1 when a\n"
         "results page failed, the journal could not be written, --sort-by-sales met a\n"
         "sales text it cannot read (the rows are written in harvest order) or the file\n"
         "could not be written; 2 for a usage error, a cookie file that cannot be read\n"
         "or holds a malformed line, or a journal that is not this harvest's; 3 when\n"
         "results pages were requested and none held a shop entry (each such page is\n"
         "named on standard error; 1, 130 and 143 go first); 130 or 143 when stopped by\n"
         "SIGINT or SIGTERM (the rows are written); 4 when the search completed except\n"
         "for shop pages that still failed for a reason that passes after their\n"
         "repeats (their number is named on standard error; with a journal those\n"
         "entries are left, and the same command run again fetches them). 1, 130 and\n"
         "143 go before 4, and 4 goes before 3.\n";
}

// Reads the lists that FilterProblem checks against, so a text added to one of them is printed and
// accepted without a change here.
std::string FilterListsText() {
  std::string text;
  AppendList(text, "--shop-type", ShopTypeList());
  AppendList(text, "--region", RegionList());
  AppendList(text, "--rating", RatingList());
  return text;
}

}  // namespace velkor
