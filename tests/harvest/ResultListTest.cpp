/*
 * Exercises ResultList through its rows, its shop addresses and the notifications it sends while
 * it appends, clears and sorts. RecordingListener writes down each notification with the row count
 * at that moment, which shows whether a call came before or after the change. Tests that sort
 * filled lists attach the listener after Fill, so the log holds just the sort's own calls. The
 * expected orders follow an exchange sort: row i is compared with each later row and swapped when
 * the later value is greater.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harvest/ConversionFailure.h"
#include "harvest/ResultList.h"

namespace velkor {
namespace {

// Records every notification with the row count the view would see then.
class RecordingListener : public ResultListListener {
 public:
  explicit RecordingListener(const ResultList& list) : list_(list) {}

  void BeginAppend(int row) override { Note("BeginAppend " + std::to_string(row)); }
  void EndAppend() override { Note("EndAppend"); }
  void BeginClear() override { Note("BeginClear"); }
  void EndClear() override { Note("EndClear"); }
  void RowsChanged(int first, int last) override {
    Note("RowsChanged " + std::to_string(first) + ".." + std::to_string(last));
  }

  std::vector<std::string> calls;

 private:
  void Note(const std::string& call) {
    calls.push_back(call + " (count " + std::to_string(list_.Count()) + ")");
  }
  // Held by reference, so the list has to be declared before its listener and outlive it.
  const ResultList& list_;
};

// RowNumber and ShopUrl are built from the title so that a test can tell whether a whole row moved
// together; both are set before the title is moved from.
ShopRecord Shop(std::u16string title, std::u16string sales) {
  ShopRecord record;
  record.RowNumber = u"#" + title;
  record.ShopUrl = title + u".shop.test";
  record.ShopTitle = std::move(title);
  record.Sales = std::move(sales);
  return record;
}

// Shops named by their title, appended in order, with the given sales texts;
// every second one was listed on a page that came over TLS.
void Fill(ResultList& list, const std::vector<std::pair<std::u16string, std::u16string>>& shops) {
  // The count is read before the append, so the first row gets http and the second https.
  for (const auto& [title, sales] : shops)
    list.Append(Shop(title, sales), list.Count() % 2 ? u"https://" : u"http://");
}

std::u16string Titles(const ResultList& list) {
  std::u16string titles;
  for (int i = 0; i < list.Count(); ++i)
    titles += (i ? u"," : u"") + list.Row(i).ShopTitle;
  return titles;
}

TEST(ResultList, AppendsRowsThatGetRowHandsOutAsCopies) {
  ResultList list;
  const ShopRecord full{u"1", u"k:t", u"w", u"a", u"5", u"138", u"m", u"shop.example/ a?b"};
  list.Append(full, u"https://");
  list.Append(ShopRecord{}, u"http://");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetRow(0), full);
  EXPECT_EQ(list.GetRow(1), ShopRecord{});
  // The scheme handed to Append is joined to ShopUrl as it stands: the space is not encoded, and
  // an empty ShopUrl leaves the scheme alone.
  EXPECT_EQ(list.ShopAddress(0), u"https://shop.example/ a?b");
  EXPECT_EQ(list.ShopAddress(1), u"http://");

  ShopRecord copy = list.GetRow(0);
  copy.Contact = u"changed";
  EXPECT_EQ(list.GetRow(0).Contact, u"138");
}

TEST(ResultList, TellsTheViewAroundAppendsAndClears) {
  ResultList list;
  RecordingListener listener(list);
  list.SetListener(&listener);
  Fill(list, {{u"A", u"1"}, {u"B", u"2"}});
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(listener.calls,
            (std::vector<std::string>{"BeginAppend 0 (count 0)", "EndAppend (count 1)",
                                      "BeginAppend 1 (count 1)", "EndAppend (count 2)",
                                      "BeginClear (count 2)", "EndClear (count 0)"}));
}

TEST(ResultList, SortMovesTheTextsWithoutCopyingThem) {
  ResultList list;
  RecordingListener listener(list);
  const std::u16string longTitle(200, u'店');
  Fill(list, {{longTitle, u"1"}, {u"B", u"2"}, {u"C", u"3"}});
  // With 200 characters the title lies in heap storage that a string move hands over, so an
  // unchanged pointer shows that the text was not copied. A short title could sit inside the
  // string object and change its address even when moved.
  const char16_t* storage = list.Row(0).ShopTitle.data();
  list.SetListener(&listener);

  list.SortBySales();
  EXPECT_EQ(list.Row(2).ShopTitle.data(), storage);
  EXPECT_EQ(list.Row(0).RowNumber, u"#C");
  EXPECT_EQ(list.Row(1).ShopTitle, u"B");
  EXPECT_EQ(list.Row(2).RowNumber, u"#" + longTitle);
  EXPECT_EQ(listener.calls, std::vector<std::string>{"RowsChanged 0..2 (count 3)"});
}

struct SortCase {
  const char* name;
  std::vector<std::pair<std::u16string, std::u16string>> shops;
  std::u16string sorted;
};

// The exchange sequence decides where equal values end: rows are compared
// with row i as it stands after each exchange, never with a cached value.
TEST(ResultList, SortBySalesOrdersDescendingWithTheFixedExchangeSequence) {
  // In the "row i read anew" case T goes first, giving T,O,b,a. O (1) is then exchanged with b
  // (2), and a (2) is compared with b, not with O, so it stays put; the last exchange gives
  // T,b,a,O. A cached 1 would have ended in T,a,b,O.
  const SortCase cases[] = {
      {"equal values", {{u"A", u"5"}, {u"B", u"5"}, {u"C", u"7"}}, u"C,B,A"},
      {"sorted already", {{u"C", u"7"}, {u"B", u"5"}, {u"A", u"5"}}, u"C,B,A"},
      {"equal pair reversed", {{u"a", u"1"}, {u"T", u"3"}, {u"b", u"1"}, {u"D", u"2"}}, u"T,D,b,a"},
      {"row i read anew", {{u"a", u"2"}, {u"O", u"1"}, {u"b", u"2"}, {u"T", u"3"}}, u"T,b,a,O"},
      {"mixed notations",
       {{u"m", u"-1"}, {u"h", u"$10"}, {u"x", u"0x0F"}, {u"p", u" +3"}},
       u"h,x,p,m"},
      {"single row", {{u"A", u"9"}}, u"A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResultList list;
    Fill(list, c.shops);
    // Keyed by title because positions change; the scheme given at the append has to travel with
    // its row.
    std::map<std::u16string, std::u16string> addresses;
    for (int i = 0; i < list.Count(); ++i)
      addresses[list.Row(i).ShopTitle] = list.ShopAddress(i);
    list.SortBySales();
    EXPECT_EQ(Titles(list), c.sorted);
    for (int i = 0; i < list.Count(); ++i) {
      EXPECT_EQ(list.Row(i).RowNumber, u"#" + list.Row(i).ShopTitle);
      EXPECT_EQ(list.ShopAddress(i), addresses[list.Row(i).ShopTitle]);
    }
  }
}

TEST(ResultList, SortTellsTheViewOnceOfTheRowsItChanged) {
  ResultList list;
  RecordingListener listener(list);
  Fill(list, {{u"A", u"9"}, {u"B", u"1"}, {u"C", u"3"}, {u"D", u"2"}, {u"E", u"0"}});
  list.SetListener(&listener);
  // B (1) is exchanged with C (3) and then with D (2). Rows 0 and 4 take no part, so the one
  // notification spans 1..3.
  list.SortBySales();
  EXPECT_EQ(Titles(list), u"A,C,D,B,E");
  EXPECT_EQ(listener.calls, std::vector<std::string>{"RowsChanged 1..3 (count 5)"});

  listener.calls.clear();
  list.SortBySales();
  EXPECT_TRUE(listener.calls.empty());
}

TEST(ResultList, SortOfAnEmptyListDoesNothing) {
  ResultList list;
  RecordingListener listener(list);
  list.SetListener(&listener);
  EXPECT_NO_THROW(list.SortBySales());
  EXPECT_TRUE(listener.calls.empty());
}

struct RejectCase {
  const char* name;
  std::vector<std::pair<std::u16string, std::u16string>> shops;
  std::u16string message;
  std::u16string rowsAfter;
  std::vector<std::string> calls;
};

TEST(ResultList, RejectedSalesTextStopsTheSortKeepingItsExchanges) {
  // In the first case A and B are exchanged before the text with the trailing space is converted;
  // the error leaves that exchange in place, and the view is still told of rows 0..1. A single row
  // is converted as well, although it has nothing to be compared with.
  const RejectCase cases[] = {
      {"later row",
       {{u"A", u"1"}, {u"B", u"5"}, {u"C", u"12 "}, {u"D", u"9"}},
       u"'12 ' is not a valid integer value",
       u"B,A,C,D",
       {"RowsChanged 0..1 (count 4)"}},
      {"row 0",
       {{u"A", u"销量"}, {u"B", u"5"}},
       u"'销量' is not a valid integer value",
       u"A,B",
       {}},
      {"only row", {{u"A", u""}}, u"'' is not a valid integer value", u"A", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResultList list;
    RecordingListener listener(list);
    Fill(list, c.shops);
    list.SetListener(&listener);
    try {
      list.SortBySales();
      ADD_FAILURE() << "sorted";
    } catch (const ConversionFailure& failure) {
      EXPECT_EQ(failure.Message(), c.message);
    }
    EXPECT_EQ(Titles(list), c.rowsAfter);
    EXPECT_EQ(listener.calls, c.calls);
  }
}

}  // namespace
}  // namespace velkor
