#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "HarvestCommand.h"
#include "JournalHarvestTest.h"
#include "Program.h"
#include "platform/Utf.h"
#include "support/OtherUser.h"
#include "support/RequestGate.h"
#include "support/ShellCommand.h"
#include "support/StandInMarketplace.h"
#include "support/TextLines.h"
#include "support/WorkbookReadBack.h"

namespace velkor::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// The ordinary user that root runs the program as.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// velkor-harvest over long harvests: a journal, one row per shop, JSON Lines,
// pages without entries.
class LongHarvestTest : public JournalHarvestTest {
 protected:
  // The request targets of the shops the journal holds as handled.
  std::vector<std::string> KeptShopTargets() const {
    return Query(
        "SELECT substr(ShopUrl, instr(ShopUrl, '/')) FROM HandledEntries WHERE ShopUrl <> ''");
  }

  // Each line's keys and values in the order they stand; every value must be
  // a string.
  std::vector<std::vector<std::pair<std::string, std::string>>> ReadJsonLines(
      const std::string& name) const {
    std::vector<std::vector<std::pair<std::string, std::string>>> rows;
    for (const std::string& line : Lines(Bytes(name))) {
      const nlohmann::ordered_json object = nlohmann::ordered_json::parse(line);
      rows.emplace_back();
      for (const auto& [key, value] : object.items())
        rows.back().emplace_back(key, value.get<std::string>());
    }
    return rows;
  }
};

// A harvest interrupted in the middle of its second page and run again with
// the same command writes what one uninterrupted run of the same pages writes.
// The runs with the journal request no finished page and no kept shop twice:
// only the page in progress and the shop in flight come again.
TEST_F(LongHarvestTest, AnInterruptedHarvestResumesToTheOutputOfOneUninterruptedRun) {
  enum class Interruption { Kill, CtrlC, FailedResultsPage };
  const struct {
    Interruption interruption;
    const char* name;
    int status;
  } cases[] = {{Interruption::Kill, "SIGKILL", 128 + SIGKILL},
               {Interruption::CtrlC, "SIGINT", 130},
               {Interruption::FailedResultsPage, "a failed results page", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandInMarketplace::Options options = Market();
    if (c.interruption == Interruption::FailedResultsPage)
      options.failingKeyword = u"T恤";
    StandInMarketplace marketplace(options);
    for (const char* suffix : {"", "-wal", "-shm"})
      std::filesystem::remove(folder_ / (std::string(kJournal) + suffix));
    const std::vector<std::string> resumable = HarvestCommand(
        marketplace, {"--pages", "2", "--journal", kJournal, "--output", "rows.csv", "女装|T恤"});
    {
      Program run(resumable, folder_.Path());
      if (c.interruption != Interruption::FailedResultsPage) {
        // The first page (its results page and five shop pages, one of them
        // redirected) and the second page's results page and first shop page.
        ASSERT_TRUE(marketplace.AwaitRequests(9));
        run.Signal(c.interruption == Interruption::Kill ? SIGKILL : SIGINT);
      }
      ASSERT_EQ(run.Wait(), c.status) << run.StandardError();
    }
    const std::vector<std::string> firstRun = marketplace.Targets();
    const std::vector<std::string> keptShops = KeptShopTargets();
    const std::vector<std::string> finished = Query("SELECT count(*) FROM FinishedPages");
    ASSERT_FALSE(keptShops.empty());
    ASSERT_EQ(finished.size(), 1u);

    marketplace.SetFailingKeyword(u"");
    ASSERT_EQ(RunToEnd(resumable), 0) << lastError_;
    const std::vector<std::string> journalRuns = marketplace.Targets();

    ASSERT_EQ(
        RunToEnd(HarvestCommand(marketplace, {"--pages", "2", "--output", "once.csv", "女装|T恤"})),
        0)
        << lastError_;
    EXPECT_EQ(Bytes("rows.csv"), Bytes("once.csv"));
    EXPECT_GE(ReadCsvWithPython(folder_ / "rows.csv").size(), 13u) << "12 rows and the captions";

    // The first run's results pages came in harvest order; the finished ones
    // lead.
    std::vector<std::string> resultsPages;
    for (const std::string& target : firstRun) {
      if (target.starts_with("/search?"))
        resultsPages.push_back(target);
    }
    const std::size_t finishedPages = std::stoul(finished.front());
    ASSERT_GE(finishedPages, 1u);
    const std::map<std::string, int> counts = Counted(journalRuns);
    for (std::size_t i = 0; i < finishedPages; ++i)
      EXPECT_EQ(counts.at(resultsPages[i]), 1) << "finished page " << resultsPages[i];
    for (const std::string& shop : keptShops)
      EXPECT_EQ(counts.at(shop), 1) << "kept shop " << shop;
    int again = 0;
    for (const auto& [target, count] : counts) {
      EXPECT_LE(count, 2) << target;
      if (count == 2 && !target.starts_with("/search?"))
        ++again;
    }
    EXPECT_LE(again, 2) << "only the shop in flight, perhaps with its redirect, comes again";
  }
}

// A logged-in session's cookie goes with the requests and never into the
// journal. Output options and --cookies are no settings of the harvest: a
// finished journal takes others and writes its rows again with no request.
TEST_F(LongHarvestTest, AFinishedJournalWritesItsRowsAgainWithoutARequest) {
  constexpr char kSecret[] = "s3ss10n-V4lue";
  std::ofstream(folder_ / "session.txt")
      << "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\t" << kSecret << "\n";
  std::ofstream(folder_ / "other.txt") << "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tother\n";
  const StandInMarketplace marketplace(Market());
  const std::vector<std::string> harvest = {"--pages",    "1",        "--journal", kJournal,
                                            "--priority", "wangwang", "女装"};
  std::vector<std::string> first = {"--cookies", "session.txt", "--output", "rows.csv"};
  first.insert(first.end(), harvest.begin(), harvest.end());
  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, first)), 0) << lastError_;
  const std::size_t requests = marketplace.Log().size();
  ASSERT_THAT(marketplace.Log().front(), HasSubstr(std::string("session=") + kSecret));
  ASSERT_TRUE(std::filesystem::exists(folder_ / kJournal));
  for (const std::string suffix : {"", "-wal"}) {
    const std::string name = kJournal + suffix;
    if (std::filesystem::exists(folder_ / name)) {
      EXPECT_EQ(Bytes(name).find(kSecret), std::string::npos) << name;
    }
  }

  // The journal's own settings, and the same harvest again with other output
  // options and cookies.
  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, {"--journal", kJournal, "--output", "again.csv"})),
            0)
      << lastError_;
  EXPECT_EQ(Bytes("again.csv"), Bytes("rows.csv"));
  std::vector<std::string> same = {"--cookies",       "other.txt", "--raw-csv",
                                   "--sort-by-sales", "--output",  "same.csv"};
  same.insert(same.end(), harvest.begin(), harvest.end());
  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, same)), 0) << lastError_;
  std::vector<std::string> sorted = Lines(Bytes("same.csv"));
  std::vector<std::string> kept = Lines(Bytes("rows.csv"));
  std::ranges::sort(sorted);
  std::ranges::sort(kept);
  EXPECT_EQ(sorted, kept) << "the same rows, ordered by sales";
  EXPECT_EQ(marketplace.Log().size(), requests);
}

// A journal keeps a NUL as U+FFFD, so a keyword file with a NUL is searched
// as its journal holds it, in every run: the same file again is the same
// harvest, finished without a request. Code page 936 has no U+FFFD, so
// Windows sends its default character "?" in its place.
TEST_F(LongHarvestTest, AKeywordWithANulIsSearchedAsTheJournalKeepsIt) {
  std::ofstream(folder_ / "keywords.txt", std::ios::binary) << std::string("a\0b", 3);
  const StandInMarketplace marketplace(Market());
  const std::vector<std::string> harvest = {"--pages",        "1",           "--journal",
                                            kJournal,         "--output",    "rows.csv",
                                            "--keyword-file", "keywords.txt"};
  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, harvest)), 0) << lastError_;
  EXPECT_THAT(marketplace.ServedShops(kHarvestUnderWine ? u"a?b" : u"a\uFFFDb", 0), Not(IsEmpty()));
  const std::size_t requests = marketplace.Log().size();
  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, harvest)), 0) << lastError_;
  EXPECT_EQ(marketplace.Log().size(), requests);
}

TEST_F(LongHarvestTest, AJournalThatIsNotThisHarvestsIsRefusedBeforeAnyRequest) {
  const StandInMarketplace marketplace(Market());
  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, {"--pages", "1", "--journal", kJournal, "--output",
                                                  "rows.csv", "女装"})),
            0)
      << lastError_;
  const std::string kept = Bytes(kJournal);
  std::ofstream(folder_ / "text.journal") << "a list of shops, not a journal at all\n";
  std::filesystem::copy_file(folder_ / kJournal, folder_ / "future.journal");
  ASSERT_EQ(RunShellCommand("sqlite3 " + (folder_ / "future.journal").string() +
                            " 'PRAGMA user_version=7'")
                .Status,
            0);
  // A trigger that never ends would hang the page's end; a hand-edited
  // endpoint would send the requests elsewhere.
  const struct {
    const char* journal;
    const char* sql;
  } edits[] = {
      {"endless.journal",
       "DELETE FROM FinishedPages; CREATE TRIGGER Endless BEFORE INSERT ON FinishedPages BEGIN "
       "SELECT count(*) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
       "SELECT i FROM n); END"},
      {"endpoint.journal",
       "UPDATE Settings SET Value = Value || '/not-the-marketplace' WHERE Name "
       "= 'SearchEndpoint'"},
  };
  for (const auto& edit : edits) {
    std::filesystem::copy_file(folder_ / kJournal, folder_ / edit.journal);
    ASSERT_EQ(
        RunShellCommand("sqlite3 " + (folder_ / edit.journal).string() + " \"" + edit.sql + "\"")
            .Status,
        0);
  }
  const std::size_t requests = marketplace.Log().size();
  const struct {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{"--pages", "2", "--journal", kJournal, "女装"},
       "the journal 'h.journal' holds another harvest: its --pages is 1, not 2"},
      {{"--pages", "1", "--journal", kJournal, "女装|T恤"},
       "the journal 'h.journal' holds another harvest: its keyword list is '女装', not '女装|T恤'"},
      {{"--pages", "1", "--journal", kJournal, "--unique", "女装"},
       "the journal 'h.journal' holds another harvest: it keeps every row, without --unique"},
      {{"--journal", kJournal, "--region", "北京"},
       "the journal 'h.journal' holds another harvest: its --region is '所有地区', not '北京'"},
      {{"--journal", "text.journal", "女装"}, "The file 'text.journal' is not a harvest journal."},
      {{"--journal", "future.journal"},
       "The journal 'future.journal' is of version 7, which this program (version 1 journals) "
       "cannot read."},
      {{"--journal", "none.journal"},
       "missing keyword list: the journal 'none.journal' does not exist yet"},
      {{"--journal", "endless.journal"},
       "The journal 'endless.journal' is damaged: it holds its own trigger 'Endless'."},
      {{"--journal", "endpoint.journal"},
       "The journal 'endpoint.journal' is damaged: the search endpoint must end after the host and "
       "port, without a trailing \"/\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--output", "other.csv"});
    EXPECT_EQ(RunToEnd(HarvestCommand(marketplace, arguments)), 2);
    EXPECT_THAT(Lines(lastError_), Contains("velkor-harvest: " + c.said));
  }
  EXPECT_EQ(marketplace.Log().size(), requests);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "other.csv"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "none.journal"));
  EXPECT_EQ(Bytes(kJournal), kept);
}

// Another user of a shared folder makes the journal's file, open to all, to
// read and rewrite the rows, and the page dump, to read the pages: the journal
// is refused before any request, the dump is a failed one that loses no
// contact.
TEST_F(LongHarvestTest, AnotherUsersFilesInASharedFolderAreNotTaken) {
  const StandInMarketplace marketplace(Market());
  const std::filesystem::path shared = OtherUser::SharedFolder(folder_.Path());
  ASSERT_TRUE(OtherUser::Run(": > h.journal && : > 店铺.html", shared));
  EXPECT_EQ(RunToEnd(HarvestCommand(marketplace, {"--pages", "1", "--journal", "shared/h.journal",
                                                  "--output", "rows.csv", "女装"})),
            2);
  EXPECT_THAT(Lines(lastError_), Contains("velkor-harvest: The journal 'shared/h.journal' cannot "
                                          "be trusted: 'shared/h.journal' is owned by another "
                                          "user."));
  EXPECT_THAT(marketplace.Log(), IsEmpty());

  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, {"--pages", "1", "--output", "rows.csv", "女装"})),
            0)
      << lastError_;
  Program inShared(HarvestCommand(marketplace, {"--pages", "1", "--output", "rows.csv", "女装"}),
                   shared);
  ASSERT_EQ(inShared.Wait(), 0) << inShared.StandardError();
  EXPECT_EQ(ReadFileBytes(shared / "rows.csv"), Bytes("rows.csv")) << "every contact read";
  EXPECT_EQ(std::filesystem::file_size(shared / "店铺.html"), 0u);
  EXPECT_GT(std::filesystem::file_size(folder_ / "店铺.html"), 0u);
}

// A finished journal where its reader cannot write, as on a read-only
// medium, in WAL mode or not, is only read; but a log beside it that only a
// writer could take in is not silently left out.
TEST_F(LongHarvestTest, AFinishedJournalIsWrittenOutFromAFolderThatCannotBeWritten) {
  if (kHarvestUnderWine)
    GTEST_SKIP() << "under Wine: Unix file modes";
  namespace fs = std::filesystem;
  const StandInMarketplace marketplace(Market());
  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, {"--pages", "1", "--journal", kJournal, "--output",
                                                  "rows.csv", "女装"})),
            0)
      << lastError_;
  fs::permissions(folder_.Path(),
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  for (const char* copy : {"wal", "rollback", "logged"}) {
    fs::create_directory(folder_ / copy);
    fs::copy_file(folder_ / kJournal, folder_ / copy / kJournal);
  }
  ASSERT_EQ(RunShellCommand("sqlite3 " + (folder_ / "rollback" / kJournal).string() +
                            " 'PRAGMA journal_mode=DELETE'")
                .Status,
            0);
  std::ofstream(folder_ / "logged" / (std::string(kJournal) + "-wal")) << "changes";
  // Made the reader's own, in folders that the reader cannot write: root
  // reads as an ordinary user, who may write no folder of root's.
  const auto asReader = [&marketplace](const char* journal) {
    const std::vector<std::string> command =
        HarvestCommand(marketplace, {"--journal", journal, "--output", "-"});
    return geteuid() == 0 ? OtherUser::Command(command) : command;
  };
  for (const char* file :
       {"wal/h.journal", "rollback/h.journal", "logged/h.journal", "logged/h.journal-wal"}) {
    fs::permissions(folder_ / file, fs::perms::owner_read);
    fs::permissions((folder_ / file).parent_path(), fs::perms::owner_write,
                    fs::perm_options::remove);
    if (geteuid() == 0) {
      ASSERT_EQ(::chown((folder_ / file).c_str(), kNobody, kNoGroup), 0);
    }
  }
  const std::size_t requests = marketplace.Log().size();
  for (const char* journal : {"wal/h.journal", "rollback/h.journal"}) {
    SCOPED_TRACE(journal);
    Program run(asReader(journal), folder_.Path());
    EXPECT_EQ(run.Wait(), 0) << run.StandardError();
    EXPECT_EQ(run.StandardOutput(), Bytes("rows.csv"));
  }
  Program logged(asReader("logged/h.journal"), folder_.Path());
  EXPECT_EQ(logged.Wait(), 1);
  EXPECT_THAT(Lines(logged.StandardError()),
              Contains("Cannot open journal 'logged/h.journal'. Its folder cannot be written, and "
                       "'logged/h.journal-wal' beside it holds changes that only a writer can take "
                       "in."));
  EXPECT_EQ(marketplace.Log().size(), requests);
  for (const char* copy : {"wal", "rollback", "logged"})
    fs::permissions(folder_ / copy, fs::perms::owner_write, fs::perm_options::add);
}

// The journal takes a keyword list as long as a large keyword file gives.
TEST_F(LongHarvestTest, AJournalKeepsAKeywordListOfTwoMebibytes) {
  if (kHarvestUnderWine)
    GTEST_SKIP() << "under Wine: a Windows command line holds at most 32,767 characters";
  const std::string list = "女装" + std::string(2 << 20, ' ');
  std::ofstream(folder_ / "keywords.txt", std::ios::binary) << list;
  const StandInMarketplace marketplace(Market());
  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, {"--pages", "1", "--keyword-file", "keywords.txt",
                                                  "--journal", kJournal, "--output", "rows.csv"})),
            0)
      << lastError_;
  EXPECT_THAT(Query("SELECT length(Value) FROM Settings WHERE Name = 'KeywordListText'"),
              ElementsAre(std::to_string(2 + (2 << 20))));
  const std::size_t requests = marketplace.Log().size();
  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, {"--journal", kJournal, "--output", "again.csv"})),
            0)
      << lastError_;
  EXPECT_EQ(Bytes("again.csv"), Bytes("rows.csv"));
  EXPECT_GE(Lines(Bytes("rows.csv")).size(), 2u) << "the captions and the rows";
  EXPECT_EQ(marketplace.Log().size(), requests);
}

// The folder or the file is made read-only for an ordinary user, who runs the
// program: root may write anywhere. A journal that could not keep the next
// entry says so before any request, whether it is to be made or resumed.
TEST_F(LongHarvestTest, AJournalThatCannotBeWrittenEndsWith1BeforeAnyRequest) {
  if (kHarvestUnderWine)
    GTEST_SKIP() << "under Wine: Unix file modes";
  namespace fs = std::filesystem;
  StandInMarketplace::Options options = Market();
  options.failingKeyword = u"T恤";
  const StandInMarketplace marketplace(options);
  fs::permissions(folder_.Path(), fs::perms::all);
  fs::create_directory(folder_ / "locked");
  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, {"--pages", "1", "--journal", "locked/h.journal",
                                                  "--output", "rows.csv", "女装|T恤"})),
            1)
      << "an unfinished harvest";
  fs::copy_file(folder_ / "locked/h.journal", folder_ / kJournal);
  const std::string kept = Bytes(kJournal);
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(folder_ / kJournal, readOnly);
  fs::permissions(folder_ / "locked/h.journal", fs::perms::owner_read | fs::perms::owner_write);
  // The journals are the user's own, or they would be refused for that.
  if (geteuid() == 0) {
    for (const char* journal : {"locked/h.journal", kJournal})
      ASSERT_EQ(::chown((folder_ / journal).c_str(), kNobody, kNoGroup), 0);
  }
  fs::permissions(folder_ / "locked", readOnly | fs::perms::owner_exec | fs::perms::group_exec |
                                          fs::perms::others_exec);
  const std::size_t requests = marketplace.Log().size();
  const struct {
    const char* journal;
    const char* said;
  } cases[] = {
      {"locked/new.journal", "Cannot create journal 'locked/new.journal'. Permission denied."},
      {"locked/h.journal",
       "Cannot open journal 'locked/h.journal'. attempt to write a readonly database."},
      {kJournal, "Cannot write journal 'h.journal'. attempt to write a readonly database."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.journal);
    std::vector<std::string> command = HarvestCommand(
        marketplace, {"--pages", "1", "--journal", c.journal, "--output", "-", "女装|T恤"});
    if (geteuid() == 0)
      command.insert(command.begin(),
                     {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    EXPECT_EQ(RunToEnd(command), 1) << lastError_;
    EXPECT_THAT(Lines(lastError_), Contains(c.said)) << lastError_;
    EXPECT_EQ(marketplace.Log().size(), requests);
  }
  EXPECT_EQ(Bytes(kJournal), kept);
  EXPECT_FALSE(fs::exists(folder_ / "locked/new.journal"));
}

// A disk that fills during the run: the journal sits on a small tmpfs that
// only the program sees, in a user and mount namespace of its own, and is
// copied out when it ends. The entry that could not be kept ends the run with
// a line that names the journal; the rows so far are written and stay in the
// journal, and the harvest resumes from there to one uninterrupted run's rows.
TEST_F(LongHarvestTest, ADiskThatFillsDuringTheRunEndsWith1AndKeepsTheRowsSoFar) {
  if (kHarvestUnderWine)
    GTEST_SKIP() << "under Wine: a tmpfs in a mount namespace";
  if (RunShellCommand("unshare --user --map-root-user --mount true 2>&1").Status != 0)
    GTEST_SKIP() << "this system gives no mount namespace for a small tmpfs";
  const StandInMarketplace marketplace(Market());
  std::filesystem::create_directory(folder_ / "small");
  const std::vector<std::string> harvest = {"--pages", "2", "女装|T恤|连衣裙"};
  // 128 KiB: the journal's settings, its index in shared memory and a few
  // entries.
  std::vector<std::string> command = {
      "/usr/bin/unshare",
      "--user",
      "--map-root-user",
      "--mount",
      "/bin/sh",
      "-c",
      "mount -t tmpfs -o size=128k tmpfs small || exit 99; \"$@\"; status=$?; "
      "cp small/h.journal* . && exit $status",
      "sh"};
  for (std::string& argument :
       HarvestCommand(marketplace, {"--journal", "small/h.journal", "--output", "rows.csv"}))
    command.push_back(std::move(argument));
  command.insert(command.end(), harvest.begin(), harvest.end());
  ASSERT_EQ(RunToEnd(command), 1) << lastError_;
  EXPECT_THAT(Lines(lastError_),
              Contains("Cannot write journal 'small/h.journal'. database or disk is full."));
  const CsvRows written = ReadCsvWithPython(folder_ / "rows.csv");
  ASSERT_GE(written.size(), 2u) << "rows were kept before the disk was full";
  EXPECT_THAT(Query("SELECT count(*) FROM Rows"), ElementsAre(std::to_string(written.size() - 1)));

  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, {"--journal", kJournal, "--output", "rows.csv"})),
            0)
      << lastError_;
  std::vector<std::string> once = {"--output", "once.csv"};
  once.insert(once.end(), harvest.begin(), harvest.end());
  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, once)), 0) << lastError_;
  EXPECT_EQ(Bytes("rows.csv"), Bytes("once.csv"));
  EXPECT_LT(written.size(), ReadCsvWithPython(folder_ / "once.csv").size())
      << "the disk was full before the harvest's end";
}

// Every keyword lists the same shops: with --unique each shop is fetched and
// listed once, under the first keyword that lists it, and the rows are
// numbered without gaps. A journal keeps the same rule, across its runs too:
// one killed in its first page and resumed fetches again only the shop in
// flight.
TEST_F(LongHarvestTest, UniqueListsAndFetchesEveryShopOnce) {
  enum class Runs { One, OneWithJournal, KilledAndResumed };
  for (const Runs runs : {Runs::One, Runs::OneWithJournal, Runs::KilledAndResumed}) {
    SCOPED_TRACE(static_cast<int>(runs));
    StandInMarketplace::Options options = Market();
    options.sameShopsForEveryKeyword = true;
    const StandInMarketplace marketplace(options);
    std::vector<std::string> arguments = {"--pages",  "2",          "--unique",
                                          "--output", "rows.jsonl", "女装|T恤|连衣裙"};
    if (runs != Runs::One)
      arguments.insert(arguments.begin(),
                       {"--journal", runs == Runs::KilledAndResumed ? kJournal : "once.journal"});
    std::vector<std::string> keptShops;
    if (runs == Runs::KilledAndResumed) {
      Program run(HarvestCommand(marketplace, arguments), folder_.Path());
      // The first results page and four requests for its shops.
      ASSERT_TRUE(marketplace.AwaitRequests(5));
      run.Signal(SIGKILL);
      ASSERT_EQ(run.Wait(), 128 + SIGKILL);
      keptShops = KeptShopTargets();
      ASSERT_THAT(Query("SELECT count(*) FROM Rows"), ElementsAre(Not("0")))
          << "the resumed run numbers on from kept rows";
    }
    ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, arguments)), 0) << lastError_;

    const auto rows = ReadJsonLines("rows.jsonl");
    ASSERT_EQ(rows.size(), 6u) << "the three shops of each page that give a contact";
    std::set<std::string> shops;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i][0].second, std::to_string(i + 1));
      EXPECT_THAT(rows[i][1].second, StartsWith("女装:"));
      EXPECT_TRUE(shops.insert(rows[i][7].second).second) << rows[i][7].second;
    }
    int again = 0;
    for (const auto& [target, count] : Counted(marketplace.Targets())) {
      const bool kept = std::ranges::find(keptShops, target) != keptShops.end();
      EXPECT_LE(count, runs == Runs::KilledAndResumed && !kept ? 2 : 1) << target;
      if (count == 2 && !target.starts_with("/search?"))
        ++again;
    }
    EXPECT_LE(again, 2) << "only the shop in flight, perhaps with its redirect, comes again";
    EXPECT_EQ(marketplace.ServedShops(u"T恤", 1).front().shop.ShopUrl,
              marketplace.ServedShops(u"女装", 1).front().shop.ShopUrl)
        << "the keywords do list the same shops";
  }
}

// JSON Lines hold the eight fields, the row number too, as strings in column
// order; the same rows as the CSV file.
TEST_F(LongHarvestTest, JsonLinesHoldEveryRowWithItsEightFields) {
  const StandInMarketplace marketplace(Market());
  for (const char* output : {"rows.jsonl", "rows.csv"}) {
    ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, {"--pages", "1", "--priority", "wangwang",
                                                    "--output", output, "女装|T恤"})),
              0)
        << lastError_;
  }
  // The same rows from a journal, which hands them over one at a time.
  ASSERT_EQ(
      RunToEnd(HarvestCommand(marketplace, {"--pages", "1", "--priority", "wangwang", "--journal",
                                            kJournal, "--output", "journal.jsonl", "女装|T恤"})),
      0)
      << lastError_;
  const std::string bytes = Bytes("rows.jsonl");
  EXPECT_EQ(Bytes("journal.jsonl"), bytes);
  EXPECT_THAT(bytes, StartsWith("{\"RowNumber\":\"1\",\"ShopTitle\":\"女装:"));
  EXPECT_EQ(bytes.back(), '\n');
  EXPECT_EQ(bytes.find('\r'), std::string::npos);
  const auto json = ReadJsonLines("rows.jsonl");
  const CsvRows csv = ReadCsvWithPython(folder_ / "rows.csv");
  ASSERT_EQ(json.size() + 1, csv.size());
  ASSERT_EQ(json.size(), 10u) << "every shop with an address, under the Wangwang priority";
  const std::vector<std::string> names = {"RowNumber", "ShopTitle", "WangwangId",   "Address",
                                          "Sales",     "Contact",   "MainBusiness", "ShopUrl"};
  for (std::size_t i = 0; i < json.size(); ++i) {
    std::vector<std::string> keys;
    std::vector<std::string> values;
    for (const auto& [key, value] : json[i]) {
      keys.push_back(key);
      values.push_back(value);
    }
    EXPECT_EQ(keys, names);
    EXPECT_EQ(values.front(), std::to_string(i + 1));
    EXPECT_EQ(std::vector<std::string>(values.begin() + 1, values.end()), csv[i + 1]);
  }
}

// A results page that lists no shops (a sign-in page, here) is named on
// standard error; when no page of the run held any, the exit status says so.
// A journal does not count such a page as finished.
TEST_F(LongHarvestTest, APageWithoutShopEntriesIsNamedAndOnlyEmptyPagesExitWith3) {
  StandInMarketplace::Options options = Market();
  options.signInKeyword = u"登录";
  const StandInMarketplace marketplace(options);
  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, {"--pages", "2", "--output", "rows.csv", "登录"})),
            3);
  const std::string url = ToUtf8(marketplace.SearchEndpoint()) + "/search?";
  std::vector<std::string> named;
  for (const std::string& line : Lines(lastError_)) {
    if (line.starts_with("velkor-harvest: "))
      named.push_back(line);
  }
  ASSERT_EQ(named.size(), 2u) << lastError_;
  EXPECT_THAT(named[0], StartsWith("velkor-harvest: keyword '登录' page 1, " + url));
  EXPECT_THAT(named[1], StartsWith("velkor-harvest: keyword '登录' page 2, " + url));
  EXPECT_THAT(named[1], HasSubstr("&s=20: the results page held no shop entries; it may ask for a "
                                  "sign-in or verification, or its layout may have changed"));
  EXPECT_EQ(ReadCsvWithPython(folder_ / "rows.csv").size(), 1u) << "the captions";

  const std::vector<std::string> harvest = {"--pages",  "1",        "--journal", kJournal,
                                            "--output", "rows.csv", "登录|女装"};
  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, harvest)), 0) << lastError_;
  EXPECT_THAT(lastError_, HasSubstr("velkor-harvest: keyword '登录' page 1, "));
  const std::size_t before = marketplace.Log().size();
  ASSERT_EQ(RunToEnd(HarvestCommand(marketplace, harvest)), 3) << lastError_;
  EXPECT_EQ(marketplace.Log().size(), before + 1) << "only the empty page again";
  EXPECT_THAT(marketplace.Targets().back(), HasSubstr("&s=0"));
  EXPECT_EQ(ReadCsvWithPython(folder_ / "rows.csv").size(), 4u) << "the captions and the rows kept";
}

// Exit status 3 gives way to a failed results page and to a stop signal. The
// signal comes while the stand-in holds the second results page unanswered.
TEST_F(LongHarvestTest, AFailureOrAStopSignalGoesBeforePagesWithoutEntries) {
  const struct {
    int signal;
    int status;
  } cases[] = {{0, 1}, {SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    RequestGate gate(c.signal != 0 ? 2 : 0);
    StandInMarketplace::Options options = Market();
    options.signInKeyword = u"登录";
    options.failingKeyword = u"坏";
    options.onRequest = [&](const std::string&) { gate.Pass(); };
    const StandInMarketplace marketplace(options);
    Program run(HarvestCommand(marketplace, {"--pages", "2", "--output", "rows.csv",
                                             c.signal != 0 ? "登录" : "登录|坏"}),
                folder_.Path());
    if (c.signal != 0) {
      ASSERT_TRUE(marketplace.AwaitRequests(2));
      run.Signal(c.signal);
    }
    const int status = run.Wait();
    gate.Release();
    EXPECT_EQ(status, c.status) << run.StandardError();
    EXPECT_THAT(run.StandardError(), HasSubstr("velkor-harvest: keyword '登录' page 1, "))
        << "a page without entries came before";
  }
}

}  // namespace
}  // namespace velkor::test
