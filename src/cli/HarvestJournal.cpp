#include "cli/HarvestJournal.h"

#include <filesystem>

#include "harvest/PageCount.h"
#include "journal/JournalFailure.h"
#include "journal/PostgresJournal.h"
#include "journal/SqliteJournal.h"
#include "platform/AsciiText.h"
#include "platform/PathText.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

HarvestSettings SettingsOf(const HarvestOptions& options, const std::u16string& keywordList,
                           const MarketSettings& market) {
  return {keywordList,
          ReadPageCount(options.PageCountText).value_or(0),
          options.ShopType,
          options.Region,
          options.RatingThreshold,
          options.ContactPriority,
          market.SearchEndpoint,
          options.Unique};
}

void TakeSettings(const HarvestSettings& settings, HarvestOptions& options,
                  std::u16string& keywordList, MarketSettings& market) {
  keywordList = settings.KeywordListText;
  options.PageCountText = DecimalText(settings.PageCount);
  options.ShopType = settings.ShopType;
  options.Region = settings.Region;
  options.RatingThreshold = settings.RatingThreshold;
  options.ContactPriority = settings.ContactPriority;
  market.SearchEndpoint = settings.SearchEndpoint;
  options.Unique = settings.Unique;
}

}  // namespace

std::unique_ptr<Journal> OpenHarvestJournal(HarvestOptions& options, std::u16string& keywordList,
                                            MarketSettings& market) {
  const bool keywordsGiven = options.KeywordList || options.KeywordFile;
  std::unique_ptr<Journal> journal;
  if (IsDatabaseUri(*options.Journal)) {
    journal = std::make_unique<PostgresJournal>(*options.Journal, options.ClaimExpiry);
  } else {
    const std::filesystem::path path = PathFromUtf8(*options.Journal);
    std::error_code error;
    if (!keywordsGiven && !std::filesystem::exists(path, error))
      throw JournalRefusal(
          FromUtf8("missing keyword list: the journal '" + Utf8Of(path) + "' does not exist yet"));
    journal = std::make_unique<SqliteJournal>(path);
  }
  const std::string name = journal->Name();
  const HarvestSettings asked = SettingsOf(options, keywordList, market);
  const std::optional<HarvestSettings> kept = journal->Settings();
  if (!kept) {
    if (!keywordsGiven)
      throw JournalRefusal(
          FromUtf8("missing keyword list: the journal '" + name + "' holds no harvest yet"));
    journal->Begin(asked);
    return journal;
  }
  if (const auto difference =
          FirstDifference(*kept, asked, keywordsGiven ? EverySetting() : options.SettingsGiven))
    throw JournalRefusal(
        FromUtf8("the journal '" + name + "' holds another harvest: " + *difference));
  TakeSettings(*kept, options, keywordList, market);
  return journal;
}

}  // namespace velkor
