#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JournalSettings.h"
#include "journal/Journal.h"
#include "platform/AsciiText.h"
#include "platform/Failure.h"
#include "platform/Utf.h"

namespace velkor::test {

// The promises of the Journal interface, in one typed suite that every
// journal keeps alike. A journal's test instantiates it with its store:
//
//   struct Store {
//     // A journal of the store's one harvest, opened as a run opens it.
//     std::unique_ptr<Journal> Open();
//   };
//
// Each case has a store of its own, empty at the start.
template <class Store>
class JournalContract : public testing::Test {
 protected:
  // The journal as the next run opens it, once the last run's has closed.
  Journal& Reopen() {
    journal_.reset();
    journal_ = store_.Open();
    return *journal_;
  }
  // Another journal of the store, while this one is still open.
  std::unique_ptr<Journal> Reader() { return store_.Open(); }

  Store store_;
  std::unique_ptr<Journal> journal_;
};

TYPED_TEST_SUITE_P(JournalContract);

// An entry of a results page as a run meets it.
struct MetEntry {
  std::u16string shop;       // empty for an entry without a shop address
  bool row = true;           // whether its shop page gives a row
  bool unavailable = false;  // its shop page cannot be had for now
};

inline ShopRecord ContractRow(int number, const std::u16string& shop) {
  return {DecimalText(number), u"a:店" + shop, u"ww" + shop, u"浙江", u"10", u"", u"女装", shop};
}

// Plays a fetched results page through the journal as the run does, the
// first `handled` entries only when a Stop comes. Says what became of each
// entry the run came to: "row", "no row", "shop skipped" (TakesShop said
// false), "left" or "before" (HandledBefore said true).
inline std::vector<std::string> PlayPage(Journal& journal, const PagePlace& page,
                                         const std::vector<MetEntry>& entries, int& nextRow,
                                         int handled = INT_MAX) {
  journal.PageFetched(page);
  std::vector<std::string> became;
  const int count = static_cast<int>(entries.size());
  bool left = false;
  bool finishedByEntry = false;
  for (int n = 1; n <= count; ++n) {
    if (n > handled)
      return became;
    const EntryPlace place{page, n};
    if (journal.HandledBefore(place)) {
      became.push_back("before");
      continue;
    }
    const MetEntry& met = entries[static_cast<std::size_t>(n - 1)];
    HandledEntry entry{place, met.shop, std::nullopt};
    const bool taken = !met.shop.empty() && journal.TakesShop(place, met.shop);
    if (taken && met.unavailable) {
      left = true;
      journal.LeaveEntry(entry);
      became.push_back("left");
      continue;
    }
    if (taken && met.row)
      entry.Row = ContractRow(nextRow++, met.shop);
    finishedByEntry = n == count && !left;
    journal.RecordEntry(entry, finishedByEntry);
    became.push_back(!met.shop.empty() && !taken ? "shop skipped" : entry.Row ? "row" : "no row");
  }
  if (left || count == 0)
    journal.HoldBackPage(page);
  else if (!finishedByEntry)
    journal.FinishPage(page);
  return became;
}

// The kept rows as "RowNumber ShopUrl".
inline std::vector<std::string> NumberedShops(const std::vector<ShopRecord>& rows) {
  std::vector<std::string> shops;
  for (const ShopRecord& row : rows)
    shops.push_back(ToUtf8(row.RowNumber + u" " + row.ShopUrl));
  return shops;
}

inline std::optional<PagePlace> Page(int keywordIndex, int pageIndex) {
  return PagePlace{keywordIndex, pageIndex};
}

TYPED_TEST_P(JournalContract, AFreshJournalHoldsNoHarvest) {
  Journal& journal = this->Reopen();
  EXPECT_EQ(journal.Settings(), std::nullopt);
  EXPECT_FALSE(journal.Finished());
  EXPECT_TRUE(journal.Rows().empty());
  int streamed = 0;
  journal.EachRow([&streamed](const ShopRecord&) { ++streamed; });
  EXPECT_EQ(streamed, 0);
  EXPECT_EQ(journal.FirstRowIndex(), 1);
  EXPECT_TRUE(journal.LeavesUnavailableShops()) << "its next run asks for them again";
}

TYPED_TEST_P(JournalContract, BeginKeepsTheHarvestForEveryLaterOpening) {
  SearchSettings settings = JournalSettings(/*unique=*/true);
  settings.KeywordListText = u"连衣裙|\"T恤 女\"";
  settings.Region = u"浙江";
  Journal& began = this->Reopen();
  began.Begin(settings);
  ASSERT_TRUE(began.Settings());
  EXPECT_EQ(NamedValues(*began.Settings()), NamedValues(settings));
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    Journal& journal = this->Reopen();
    ASSERT_TRUE(journal.Settings());
    EXPECT_EQ(NamedValues(*journal.Settings()), NamedValues(settings));
    EXPECT_FALSE(journal.Finished());
    EXPECT_TRUE(journal.Rows().empty());
  }
}

// An entry is kept before the run goes on, where another reader sees it; a
// run that ends there, killed say, is resumed by the next from that entry.
TYPED_TEST_P(JournalContract, EachEntryIsKeptBeforeTheRunGoesOn) {
  this->Reopen().Begin(JournalSettings());
  Journal& journal = *this->journal_;
  journal.BeginPass(2, 2);
  ASSERT_EQ(journal.NextPage(), Page(0, 0));
  int nextRow = journal.FirstRowIndex();
  EXPECT_THAT(PlayPage(journal, {0, 0}, {{u"s1"}, {u"s2"}, {u"s3"}}, nextRow, 1),
              testing::ElementsAre("row"));
  EXPECT_THAT(NumberedShops(this->Reader()->Rows()), testing::ElementsAre("1 s1"));

  Journal& next = this->Reopen();
  next.BeginPass(2, 2);
  ASSERT_EQ(next.NextPage(), Page(0, 0)) << "a page left early is not finished";
  EXPECT_TRUE(next.HandledBefore({{0, 0}, 1}));
  EXPECT_FALSE(next.HandledBefore({{0, 0}, 2}));
  EXPECT_THAT(NumberedShops(next.Rows()), testing::ElementsAre("1 s1"));
}

// What a run leaves unfinished a later run is given again, in harvest order,
// with every kept entry skipped: a page stopped early, a page without entries
// and a page with an entry left. Rows come in harvest order, numbered from 1
// in that order, whichever run kept them.
TYPED_TEST_P(JournalContract, ALaterRunIsGivenWhatIsUnfinishedAndSkipsWhatIsKept) {
  this->Reopen().Begin(JournalSettings());
  {
    Journal& journal = *this->journal_;
    journal.BeginPass(2, 2);
    int nextRow = journal.FirstRowIndex();
    ASSERT_EQ(journal.NextPage(), Page(0, 0));
    EXPECT_THAT(PlayPage(journal, {0, 0}, {{u"s1"}, {u"s2", false}, {u""}}, nextRow),
                testing::ElementsAre("row", "no row", "no row"));
    ASSERT_EQ(journal.NextPage(), Page(0, 1));
    EXPECT_TRUE(PlayPage(journal, {0, 1}, {}, nextRow).empty());
    ASSERT_EQ(journal.NextPage(), Page(1, 0));
    EXPECT_THAT(PlayPage(journal, {1, 0}, {{u"s5", true, true}, {u"s6"}}, nextRow),
                testing::ElementsAre("left", "row"));
    ASSERT_EQ(journal.NextPage(), Page(1, 1));
    EXPECT_THAT(PlayPage(journal, {1, 1}, {{u"s7"}, {u"s8"}}, nextRow, 1),
                testing::ElementsAre("row"));
    EXPECT_EQ(journal.NextPage(), std::nullopt);
    EXPECT_FALSE(journal.Finished());
  }
  {
    Journal& journal = this->Reopen();
    journal.BeginPass(2, 2);
    int nextRow = journal.FirstRowIndex();
    ASSERT_EQ(journal.NextPage(), Page(0, 1)) << "the finished page is skipped";
    EXPECT_THAT(PlayPage(journal, {0, 1}, {{u"s1"}}, nextRow), testing::ElementsAre("row"))
        << "a shop kept before is taken again: not a harvest of one row per shop";
    ASSERT_EQ(journal.NextPage(), Page(1, 0));
    EXPECT_THAT(PlayPage(journal, {1, 0}, {{u"s5"}, {u"s6"}}, nextRow),
                testing::ElementsAre("row", "before"));
    ASSERT_EQ(journal.NextPage(), Page(1, 1));
    EXPECT_THAT(PlayPage(journal, {1, 1}, {{u"s7"}, {u"s8"}}, nextRow),
                testing::ElementsAre("before", "row"));
    EXPECT_EQ(journal.NextPage(), std::nullopt);
    EXPECT_TRUE(journal.Finished());
  }
  Journal& journal = this->Reopen();
  journal.BeginPass(2, 2);
  EXPECT_EQ(journal.NextPage(), std::nullopt);
  EXPECT_TRUE(journal.Finished());
  const Journal::Outlook outlook = journal.Look();
  EXPECT_EQ(outlook.HeldByOthers, 0) << "a finished harvest waits for nothing";
  EXPECT_EQ(outlook.Claimable, 0);
  const std::vector<ShopRecord> rows = journal.Rows();
  EXPECT_THAT(NumberedShops(rows),
              testing::ElementsAre("1 s1", "2 s1", "3 s5", "4 s6", "5 s7", "6 s8"));
  std::vector<ShopRecord> streamed;
  journal.EachRow([&streamed](const ShopRecord& row) { streamed.push_back(row); });
  EXPECT_EQ(streamed, rows);
  EXPECT_THROW(journal.EachRow([](const ShopRecord&) { throw Failure(u"disk full"); }), Failure)
      << "what take throws passes through";
}

// A page is finished by the entry that says it finishes it, or at its end
// when its last entries were kept before; otherwise a later run is given it.
TYPED_TEST_P(JournalContract, APageIsFinishedOnlyWhenTheRunSaysSo) {
  this->Reopen().Begin(JournalSettings());
  Journal& journal = *this->journal_;
  journal.BeginPass(2, 2);
  const auto entry = [](PagePlace page, int number) {
    return HandledEntry{{page, number}, u"", std::nullopt};
  };
  ASSERT_EQ(journal.NextPage(), Page(0, 0));
  journal.PageFetched({0, 0});
  journal.RecordEntry(entry({0, 0}, 1), false);
  journal.RecordEntry(entry({0, 0}, 2), /*finishesPage=*/true);
  ASSERT_EQ(journal.NextPage(), Page(0, 1));
  journal.PageFetched({0, 1});
  journal.RecordEntry(entry({0, 1}, 1), false);
  journal.FinishPage({0, 1});
  ASSERT_EQ(journal.NextPage(), Page(1, 0));
  journal.PageFetched({1, 0});
  journal.RecordEntry(entry({1, 0}, 1), false);
  journal.RecordEntry(entry({1, 0}, 2), false);
  EXPECT_FALSE(journal.Finished());

  Journal& next = this->Reopen();
  next.BeginPass(2, 2);
  EXPECT_EQ(next.NextPage(), Page(1, 0));
  EXPECT_EQ(next.NextPage(), Page(1, 1));
  EXPECT_EQ(next.NextPage(), std::nullopt);
}

// With one row per shop, a shop is taken for one entry only: never again once
// an entry that took it is kept, in this run or an earlier one; a left entry
// lets go of its shop.
TYPED_TEST_P(JournalContract, OneRowPerShopTakesEachShopForOneEntry) {
  this->Reopen().Begin(JournalSettings(/*unique=*/true));
  {
    Journal& journal = *this->journal_;
    journal.BeginPass(2, 2);
    int nextRow = journal.FirstRowIndex();
    ASSERT_EQ(journal.NextPage(), Page(0, 0));
    EXPECT_THAT(
        PlayPage(journal, {0, 0}, {{u"s1"}, {u"s2", false}, {u"s3", true, true}, {u"s3"}}, nextRow),
        testing::ElementsAre("row", "no row", "left", "row"));
  }
  Journal& journal = this->Reopen();
  journal.BeginPass(2, 2);
  int nextRow = journal.FirstRowIndex();
  ASSERT_EQ(journal.NextPage(), Page(0, 0));
  EXPECT_THAT(PlayPage(journal, {0, 0}, {{u"s1"}, {u"s2"}, {u"s3"}, {u"s3"}}, nextRow),
              testing::ElementsAre("before", "before", "shop skipped", "before"));
  ASSERT_EQ(journal.NextPage(), Page(0, 1));
  EXPECT_THAT(PlayPage(journal, {0, 1}, {{u"s1"}, {u"s2"}, {u"s9", false}, {u"s9"}}, nextRow),
              testing::ElementsAre("shop skipped", "shop skipped", "no row", "shop skipped"));
  EXPECT_THAT(NumberedShops(journal.Rows()), testing::ElementsAre("1 s1", "2 s3"));
}

// A NUL in a text: PostgreSQL cut the text there and SQLite kept it. Both
// keep it as U+FFFD, as every file that takes a text writes it.
TYPED_TEST_P(JournalContract, ANulIsKeptAsTheReplacementCharacter) {
  using namespace std::string_literals;
  this->Reopen().Begin(JournalSettings());
  Journal& journal = *this->journal_;
  journal.BeginPass(2, 2);
  ASSERT_EQ(journal.NextPage(), Page(0, 0));
  journal.PageFetched({0, 0});
  const std::u16string title = u"a\0b"s;
  journal.RecordEntry(
      {{{0, 0}, 1}, u"s1", ShopRecord{u"1", title, title, u"", u"", u"", u"", u"s1"}}, true);
  const std::vector<ShopRecord> rows = this->Reopen().Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].ShopTitle, u"a\uFFFDb");
  EXPECT_EQ(rows[0].WangwangId, u"a\uFFFDb");
}

REGISTER_TYPED_TEST_SUITE_P(JournalContract, AFreshJournalHoldsNoHarvest,
                            BeginKeepsTheHarvestForEveryLaterOpening,
                            EachEntryIsKeptBeforeTheRunGoesOn,
                            ALaterRunIsGivenWhatIsUnfinishedAndSkipsWhatIsKept,
                            APageIsFinishedOnlyWhenTheRunSaysSo,
                            OneRowPerShopTakesEachShopForOneEntry,
                            ANulIsKeptAsTheReplacementCharacter);

}  // namespace velkor::test
