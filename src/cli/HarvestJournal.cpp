#include "cli/HarvestJournal.h"

#include <filesystem>

#include "app/SearchEndpoint.h"
#include "journal/JournalFailure.h"
#include "journal/PostgresJournal.h"
#include "journal/SqliteJournal.h"
#include "platform/PathText.h"
#include "platform/Utf.h"

namespace velkor {

std::unique_ptr<Journal> OpenHarvestJournal(
    HarvestOptions& options, const std::function<void(const std::u16string&)>& warn) {
  const bool keywordsGiven = KeywordsGiven(options);
  SearchSettings& asked = options.Settings;
  // The harvest searches its keywords as the journal keeps them, in every run.
  asked.KeywordListText = FromUtf8(ReplaceNul(ToUtf8(asked.KeywordListText)));
  std::unique_ptr<Journal> journal;
  if (IsDatabaseUri(*options.Journal)) {
    journal = std::make_unique<PostgresJournal>(*options.Journal, options.ClaimExpiry, warn);
  } else {
    const std::filesystem::path path = PathFromUtf8(*options.Journal);
    std::error_code error;
    if (!keywordsGiven && !std::filesystem::exists(path, error))
      throw JournalRefusal(
          FromUtf8("missing keyword list: the journal '" + Utf8Of(path) + "' does not exist yet"));
    journal = std::make_unique<SqliteJournal>(path);
  }
  const std::string name = journal->Name();
  const std::optional<SearchSettings> kept = journal->Settings();
  if (!kept) {
    if (!keywordsGiven)
      throw JournalRefusal(
          FromUtf8("missing keyword list: the journal '" + name + "' holds no harvest yet"));
    journal->Begin(asked);
    return journal;
  }
  // A journal edited by hand must not send the requests elsewhere than the
  // command line could.
  if (const auto problem = SearchEndpointProblem(ToUtf8(kept->SearchEndpoint)))
    throw DamagedJournal(name, *problem);
  if (const auto difference =
          FirstDifference(*kept, asked, keywordsGiven ? EverySetting() : options.SettingsGiven))
    throw JournalRefusal(
        FromUtf8("the journal '" + name + "' holds another harvest: " + *difference));
  asked = *kept;
  return journal;
}

}  // namespace velkor
