// A NUL in a text: PostgreSQL cut the text there and SQLite kept it. Both
// journals keep it as U+FFFD, as every file that takes a text writes it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "JournalSettings.h"
#include "journal/PostgresJournal.h"
#include "journal/SqliteJournal.h"
#include "support/PostgresServer.h"
#include "support/TempDir.h"

namespace velkor::test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

TEST(JournalTexts, BothJournalsKeepANulAsTheReplacementCharacter) {
  PostgresServer server;
  server.CreateDatabase("harvest");
  TempDir folder;
  std::unique_ptr<Journal> journals[] = {
      std::make_unique<SqliteJournal>(folder / "h.journal"),
      std::make_unique<PostgresJournal>(server.Uri("harvest"), 300s),
  };
  const std::u16string title = u"a\0b"s;
  for (const std::unique_ptr<Journal>& journal : journals) {
    journal->Begin(JournalSettings());
    journal->BeginPass(1, 1);
    ASSERT_EQ(journal->NextPage(), std::optional<PagePlace>(PagePlace{0, 0}));
    journal->PageFetched({0, 0});
    journal->RecordEntry(
        {{{0, 0}, 1}, u"s1", ShopRecord{u"1", title, title, u"", u"", u"", u"", u"s1"}}, true);
    ASSERT_EQ(journal->Rows().size(), 1u) << journal->Name();
    EXPECT_EQ(journal->Rows()[0].ShopTitle, u"a\uFFFDb") << journal->Name();
    EXPECT_EQ(journal->Rows()[0].WangwangId, u"a\uFFFDb") << journal->Name();
  }
}

}  // namespace
}  // namespace velkor::test
