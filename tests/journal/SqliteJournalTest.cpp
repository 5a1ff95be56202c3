/*
 * Checks SqliteJournal both through its own methods and from outside, through plain SQL on the
 * same file. Query plays the outside tool: it reads what a journal kept and also spoils files
 * before they are opened. Row and HandleFirstPage supply known content, so that expected texts can
 * be written out in full. The refusal tests prepare their files first, then open each in a loop
 * and expect the constructor itself to throw a JournalRefusal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "JournalSettings.h"
#include "journal/JournalFailure.h"
#include "journal/SqliteJournal.h"
#include "platform/AsciiText.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "platform/Utf.h"
#include "support/TempDir.h"

namespace velkor::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Most fields derive from the two arguments, so Row(2, u"s4.shop") has number "2" and title
// "a:店s4.shop". The Chinese text shows that non-ASCII characters survive being stored.
ShopRecord Row(int number, const std::u16string& shop) {
  return {DecimalText(number), u"a:店" + shop, u"ww" + shop, u"浙江", u"10", u"", u"女装", shop};
}

// Runs SQL on a database file with the sqlite3 library, as a user's tool would.
std::vector<std::string> Query(const std::filesystem::path& path, const std::string& sql) {
  // Each result row becomes one string, its columns joined by bars and SQL nulls written as NULL,
  // so an empty text and a null stay distinct. Opening creates a missing file, which is how
  // other.db comes about below.
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(Utf8Of(path).c_str(), &db), SQLITE_OK);
  std::vector<std::string> rows;
  char* error = nullptr;
  // The callback is a C function pointer, so the lambda can capture nothing; the vector reaches it
  // through the void pointer passed after it.
  sqlite3_exec(
      db, sql.c_str(),
      [](void* out, int count, char** values, char**) {
        std::string row;
        for (int i = 0; i < count; ++i)
          row.append(i ? "|" : "").append(values[i] ? values[i] : "NULL");
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        // Any other value would make sqlite3_exec stop and report an error.
        return 0;
      },
      &rows, &error);
  EXPECT_EQ(error, nullptr) << error;
  // The message is allocated by SQLite and must be freed by it; a null pointer is allowed.
  sqlite3_free(error);
  sqlite3_close(db);
  return rows;
}

// A page of three entries: two with a shop, the second giving a row, the third
// without a shop address.
void HandleFirstPage(SqliteJournal& journal, int lastEntry) {
  const PagePlace page{0, 0};
  journal.PageFetched(page);
  // The whole array is built before the first entry is recorded, so the row takes the number that
  // was next when the page began: 1 in a new journal.
  const HandledEntry entries[] = {{{page, 1}, u"s1.shop", std::nullopt},
                                  {{page, 2}, u"s2.shop", Row(journal.FirstRowIndex(), u"s2.shop")},
                                  {{page, 3}, u"", std::nullopt}};
  // lastEntry may be at most 3, the size of the array. Only the third entry finishes the page, so
  // a call with 2 leaves a page begun but not finished, with one row kept.
  for (int n = 1; n <= lastEntry; ++n)
    journal.RecordEntry(entries[n - 1], /*finishesPage=*/n == 3);
}

// The shared promises are JournalContract's. What a user reads with the
// sqlite3 shell, each entry there once it is kept; a later run numbers its
// rows on from the kept ones.
TEST(SqliteJournalTest, KeepsTheHarvestInTablesAUserReadsAndNumbersRowsOn) {
  TempDir folder;
  const std::filesystem::path path = folder / "h.journal";
  {
    SqliteJournal journal(path);
    journal.Begin(JournalSettings());
    HandleFirstPage(journal, 3);
    journal.PageFetched({0, 1});
    // Row 2 follows the row 1 that HandleFirstPage gave, and the false leaves page 1 unfinished.
    journal.RecordEntry({{{0, 1}, 1}, u"s4.shop", Row(2, u"s4.shop")}, false);
    // Committed before the next entry begins: another reader sees it now.
    EXPECT_THAT(Query(path, "SELECT count(*) FROM HandledEntries WHERE PageIndex = 1"),
                ElementsAre("1"));
    // The two tables are joined without a condition, so the count is their sizes multiplied: 2
    // rows times 1 state. A second RunState row would make it 4.
    EXPECT_THAT(Query(path, "SELECT count(*), max(NextRowIndex) FROM Rows, RunState"),
                ElementsAre("2|3"));
  }
  SqliteJournal journal(path);
  EXPECT_EQ(journal.FirstRowIndex(), 3);
  EXPECT_THAT(Query(path, "PRAGMA journal_mode"), ElementsAre("wal"));
  EXPECT_THAT(Query(path, "PRAGMA user_version"), ElementsAre("1"));
  // Page 1 is absent because its one entry was recorded as not finishing it.
  EXPECT_THAT(Query(path, "SELECT * FROM FinishedPages"), ElementsAre("0|0"));
  EXPECT_THAT(Query(path, "SELECT NextRowIndex FROM RunState"), ElementsAre("3"));
  // The bar at the end of the third entry is an empty shop address; a null would read NULL.
  EXPECT_THAT(Query(path, "SELECT * FROM HandledEntries"),
              ElementsAre("0|0|1|s1.shop", "0|0|2|s2.shop", "0|0|3|", "0|1|1|s4.shop"));
  EXPECT_THAT(Query(path, "SELECT RowNumber, ShopTitle, ShopUrl FROM Rows"),
              ElementsAre("1|a:店s2.shop|s2.shop", "2|a:店s4.shop|s4.shop"));
  EXPECT_THAT(Query(path, "SELECT Value FROM Settings WHERE Name = 'Region'"),
              ElementsAre("所有地区"));
}

TEST(SqliteJournalTest, RefusesAFileThatIsNoJournalOfThisVersion) {
  TempDir folder;
  std::ofstream(folder / "text.journal") << "not a database, just some text that is long enough";
  Query(folder / "other.db", "CREATE TABLE Shops (Name TEXT)");
  {
    SqliteJournal journal(folder / "future.journal");
    journal.Begin(JournalSettings());
  }
  // The journal above must be closed by now. The copies below are taken after this change, so they
  // too carry version 2 and have to be set back to 1, or the version refusal would hide the damage
  // they are meant to show.
  Query(folder / "future.journal", "PRAGMA user_version = 2");
  // Edited by hand: no page count, or no next row number.
  for (const char* name : {"pages.journal", "state.journal"})
    std::filesystem::copy_file(folder / "future.journal", folder / name);
  Query(folder / "pages.journal", "PRAGMA user_version = 1");
  // The number has eleven digits, more than a 32-bit int can hold (at most 2147483647), and is
  // reported as no page count at all.
  Query(folder / "pages.journal",
        "UPDATE Settings SET Value = '99999999999' WHERE Name = 'PageCount'");
  Query(folder / "state.journal", "PRAGMA user_version = 1");
  Query(folder / "state.journal", "DELETE FROM RunState");
  // A row counter that cannot count the next row.
  std::filesystem::copy_file(folder / "state.journal", folder / "counter.journal");
  // The copied file has lost its RunState row, so this becomes the only one. It is the largest
  // 32-bit int, and adding 1 for the next row would overflow.
  Query(folder / "counter.journal", "INSERT INTO RunState VALUES (2147483647)");
  const struct {
    const char* file;
    const char* said;
  } cases[] = {
      {"text.journal", "is not a harvest journal"},
      {"other.db", "is not a harvest journal"},
      {"future.journal", "is of version 2, which this program (version 1 journals) cannot read"},
      {"pages.journal", "is damaged: it holds no page count."},
      {"state.journal", "is damaged: it holds no next row number."},
      {"counter.journal", "is damaged: its next row number cannot grow."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      SqliteJournal journal(folder / c.file);
      ADD_FAILURE() << "opened";
    } catch (const JournalRefusal& refusal) {
      EXPECT_THAT(ToUtf8(refusal.Message()), HasSubstr(std::string(c.file) + "' " + c.said));
    }
  }
  // The refusal has to come before the file is switched to write-ahead logging, which would leave
  // this file beside it.
  EXPECT_FALSE(std::filesystem::exists(folder / "text.journal-wal")) << "nothing written";
}

// A journal is data: whatever its schema would run inside the program is
// refused before any of it runs, the endless and the huge included.
TEST(SqliteJournalTest, RefusesAJournalWithAnyOtherSchemaBeforeReadingIt) {
  TempDir folder;
  {
    SqliteJournal journal(folder / "model.journal");
    journal.Begin(JournalSettings());
    HandleFirstPage(journal, 2);
  }
  // The recursion has no end condition: it yields 1, 2, 3 and so on for ever. Each use below adds
  // the final SELECT. A journal that read such a view before checking the schema would hang the
  // test instead of failing it.
  const std::string endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) ";
  const struct {
    const char* file;
    // The views take over the name and columns of the table they replace, so an ordinary query on
    // them would still be accepted; what tells them apart is the schema. The one for Rows would
    // build a text of 900,000,000 characters if it were read.
    std::string sql;
    const char* said;
  } cases[] = {
      {"settings.journal",
       "DROP TABLE Settings; CREATE VIEW Settings(Name, Value) AS " + endless +
           "SELECT 'Region', i FROM n",
       "it holds its own view 'Settings'"},
      {"entries.journal",
       "DROP TABLE HandledEntries; CREATE VIEW HandledEntries(KeywordIndex, PageIndex, "
       "EntryNumber, ShopUrl) AS " +
           endless + "SELECT 0, 0, i, 's' || i FROM n",
       "it holds its own view 'HandledEntries'"},
      {"rows.journal",
       "DROP TABLE Rows; CREATE VIEW Rows(KeywordIndex, PageIndex, EntryNumber, RowNumber, "
       "ShopTitle, WangwangId, Address, Sales, Contact, MainBusiness, ShopUrl) AS SELECT 0, 0, 1, "
       "'1', printf('%.*c', 900000000, 'x'), '', '', '', '', '', ''",
       "it holds its own view 'Rows'"},
      {"adding.journal",
       "CREATE TRIGGER Adding AFTER INSERT ON HandledEntries BEGIN INSERT INTO Rows VALUES (9, "
       "NEW.EntryNumber, 1, '1', 'a', 'b', 'c', '1', 'call mallory', 'd', 'e'); END",
       "it holds its own trigger 'Adding'"},
      {"endless.journal",
       "CREATE TRIGGER Endless BEFORE INSERT ON HandledEntries BEGIN SELECT count(*) FROM (" +
           endless + "SELECT i FROM n); END",
       "it holds its own trigger 'Endless'"},
      {"index.journal", "CREATE INDEX ByShop ON Rows (ShopUrl)", "it holds its own index 'ByShop'"},
      {"column.journal", "ALTER TABLE Rows ADD COLUMN Note TEXT",
       "its table 'Rows' is not a journal's"},
      {"lacking.journal", "DROP TABLE FinishedPages", "it lacks the table 'FinishedPages'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::copy_file(folder / "model.journal", folder / c.file);
    // Creating a view or trigger only stores its text, so the endless queries do not run here.
    Query(folder / c.file, c.sql);
    try {
      SqliteJournal journal(folder / c.file);
      ADD_FAILURE() << "opened";
    } catch (const JournalRefusal& refusal) {
      EXPECT_EQ(ToUtf8(refusal.Message()),
                "The journal '" + (folder / c.file).string() + "' is damaged: " + c.said + ".");
    }
  }
  // What a user's ANALYZE adds is SQLite's own.
  Query(folder / "model.journal", "ANALYZE");
  // Makes sure ANALYZE did add its table; otherwise the open below would prove nothing.
  ASSERT_THAT(Query(folder / "model.journal",
                    "SELECT count(*) FROM sqlite_schema WHERE name "
                    "LIKE 'sqlite_stat%'"),
              ElementsAre("1"));
  SqliteJournal analyzed(folder / "model.journal");
  EXPECT_THAT(analyzed.Rows(), ElementsAre(Row(1, u"s2.shop")));
}

// Up to the limit on a value's length, and beyond what a keyword list from a
// large keyword file holds.
TEST(SqliteJournalTest, KeepsAKeywordListOfTwoMebibytes) {
  TempDir folder;
  SearchSettings settings = JournalSettings();
  // 2 << 20 is 2,097,152 letters of one UTF-8 byte each, which is two mebibytes after the leading
  // "a|".
  settings.KeywordListText = u"a|" + std::u16string(2 << 20, u'b');
  SqliteJournal(folder / "h.journal").Begin(settings);
  EXPECT_EQ(SqliteJournal(folder / "h.journal").Settings()->KeywordListText,
            settings.KeywordListText);
  // One letter over the limit. The letters are ASCII, so counting characters or UTF-8 bytes gives
  // the same length.
  settings.KeywordListText = std::u16string(SqliteDatabase::kLongestValue + 1, u'a');
  EXPECT_THROW(SqliteJournal(folder / "long.journal").Begin(settings), JournalFailure)
      << "longer than a journal's value";
}

TEST(SqliteJournalTest, AnEmptyFileHoldsNoHarvestYet) {
  TempDir folder;
  // A file of zero bytes is a valid empty database to SQLite, so it opens, unlike the text file
  // above, and has no settings until Begin.
  std::ofstream(folder / "h.journal").close();
  SqliteJournal journal(folder / "h.journal");
  EXPECT_EQ(journal.Settings(), std::nullopt);
  journal.Begin(JournalSettings());
  // Read through a second journal while the first is still open, so Begin must already have
  // committed.
  EXPECT_TRUE(SqliteJournal(folder / "h.journal").Settings());
}

// The system's number for a path through a folder that is not there.
#ifdef _WIN32
constexpr int kNoSuchFolder = 3;  // ERROR_PATH_NOT_FOUND
#else
constexpr int kNoSuchFolder = ENOENT;
#endif

TEST(SqliteJournalTest, AJournalThatCannotBeMadeIsAFailureNamingIt) {
  TempDir folder;
  try {
    // Only the folder "missing" is absent. The failure is expected from the constructor, with no
    // call to Begin.
    SqliteJournal journal(folder / "missing" / "h.journal");
    ADD_FAILURE() << "made";
  } catch (const JournalFailure& failure) {
    EXPECT_THAT(ToUtf8(failure.Message()),
                HasSubstr("Cannot create journal '" + (folder / "missing" / "h.journal").string() +
                          "'. " + ToUtf8(SystemErrorText(kNoSuchFolder))));
  }
}

}  // namespace
}  // namespace velkor::test
