// A finished journal of many rows, made through the journal's own calls and
// filled in one transaction, for bench/run-journal-export to write out with
// velkor-harvest.
//
// journal_export_bench PATH N: a finished harvest of N rows, 20 to a page.

#include <sqlite3.h>

#include <iostream>
#include <random>
#include <stdexcept>
#include <string>

#include "journal/SqliteJournal.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

constexpr int kRowsPerPage = 20;

// Runs SQL that returns no rows the caller needs, and turns any failure into an exception with the
// connection's own message.
void Run(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
}

// Rows as a harvest leaves them, as the export bench makes them.
void MakeJournal(const std::string& path, int rows) {
  // Rounds up, so a part-filled last page counts: 41 rows give 60 / 20 = 3 pages, 40 rows give 2.
  const int pages = (rows + kRowsPerPage - 1) / kRowsPerPage;
  // The temporary journal is destroyed at the end of this statement, before the plain connection
  // below opens the same file.
  SqliteJournal(path).Begin({.KeywordListText = u"连衣裙",
                             .ShopType = u"不限",
                             .Region = u"所有地区",
                             .RatingThreshold = u"不限",
                             .PageCount = pages,
                             .ContactPriority = ContactPriority::PhoneFirst,
                             .SearchEndpoint = u"http://127.0.0.1:1",
                             .Unique = false});
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    throw std::runtime_error("cannot open " + path);
  // Without one transaction around them, each insert would commit by itself, which is far slower
  // for many rows.
  Run(db, "BEGIN");
  sqlite3_stmt* entry = nullptr;
  sqlite3_stmt* row = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO HandledEntries VALUES (0, ?1, ?2, ?3)", -1, &entry, nullptr);
  // Parameters 1 to 3 mean the same in both statements (page, entry, shop), so one loop can bind
  // them; ?4 to ?10 take the seven texts.
  sqlite3_prepare_v2(db, "INSERT INTO Rows VALUES (0, ?1, ?2, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?3)", -1,
                     &row, nullptr);
  static const char* const kCities[] = {"浙江 杭州", "广东 广州", "上海", "江苏 苏州", "福建 泉州"};
  static const char* const kBusiness[] = {"女装 连衣裙 半身裙", "男装 T恤 衬衫", "童装 亲子装",
                                          "箱包 皮具 钱包"};
  // The fixed seed makes equal row counts give equal rows.
  std::mt19937 random(20150624);
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string texts[] = {n,
                                 "连衣裙:某某旗舰店" + n,
                                 "tb_seller_" + n,
                                 kCities[random() % 5],
                                 std::to_string(random() % 100000),
                                 std::to_string(13800000000ULL + random() % 100000000),
                                 kBusiness[random() % 4]};
    const std::string shop = "shop" + n + ".taobao.com";
    for (sqlite3_stmt* statement : {entry, row}) {
      // Pages count from 0 and entries from 1: i = 45 is page 2, entry 6.
      sqlite3_bind_int(statement, 1, i / kRowsPerPage);
      sqlite3_bind_int(statement, 2, i % kRowsPerPage + 1);
      sqlite3_bind_text(statement, 3, shop.c_str(), -1, SQLITE_TRANSIENT);
    }
    for (int t = 0; t < 7; ++t)
      sqlite3_bind_text(row, 4 + t, texts[t].c_str(), -1, SQLITE_TRANSIENT);
    for (sqlite3_stmt* statement : {entry, row}) {
      if (sqlite3_step(statement) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
      // A stepped statement must be reset before the next pass can bind it again.
      sqlite3_reset(statement);
    }
  }
  // sqlite3_close refuses to close a connection that still has unfinalized statements.
  sqlite3_finalize(entry);
  sqlite3_finalize(row);
  // Marks every page finished: for 3 pages the recursion yields 0, 1 and 2, then stops because 2 +
  // 1 is not below 3.
  Run(db, ("WITH RECURSIVE p(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM p WHERE i + 1 < " +
           std::to_string(pages) + ") INSERT INTO FinishedPages SELECT 0, i FROM p")
              .c_str());
  // Row numbers start at 1, so the next free one is rows + 1.
  Run(db, ("UPDATE RunState SET NextRowIndex = " + std::to_string(rows + 1)).c_str());
  Run(db, "COMMIT");
  sqlite3_close(db);
}

}  // namespace
}  // namespace velkor

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: journal_export_bench PATH ROWS\n";
    return 2;
  }
  velkor::MakeJournal(argv[1], std::stoi(argv[2]));
  return 0;
}
