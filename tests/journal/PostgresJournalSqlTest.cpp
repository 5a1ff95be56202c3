#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velkor::test {
namespace {

using ::testing::ElementsAre;

// What reads the server's wall clock, in any case.
constexpr const char* kClockReads[] = {
    "clock_timestamp", "now(",      "current_timestamp",   "current_time",
    "current_date",    "localtime", "statement_timestamp", "transaction_timestamp",
    "timeofday",
};

std::string Lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Whether code names read as a word of its own: pg_temp.JournalNow( is not now(.
bool Names(const std::string& code, const std::string& read) {
  for (std::size_t at = code.find(read); at != std::string::npos; at = code.find(read, at + 1)) {
    const unsigned char before = at == 0 ? ' ' : code[at - 1];
    if (!std::isalnum(before) && before != '_' && before != '.')
      return true;
  }
  return false;
}

// Each statement of the shared journal's SQL files that reads the wall clock,
// as "file, section: its first line". A statement ends at a ";" that ends a
// line or at the next section; comments are left out.
std::vector<std::string> StatementsReadingTheClock() {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(VELKOR_JOURNAL_SQL)) {
    const std::string file = entry.path().filename().string();
    if (!file.starts_with("postgres-") || entry.path().extension() != ".sql")
      continue;
    std::ifstream lines(entry.path());
    std::string section;
    std::string first;
    bool reads = false;
    const auto end = [&] {
      if (reads)
        found.push_back(file + ", " + section + ": " + first);
      first.clear();
      reads = false;
    };
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("-- name: ")) {
        end();
        section = line.substr(9);
      }
      const std::string code = Lower(line.substr(0, line.find("--")));
      if (code.find_first_not_of(" ") == std::string::npos)
        continue;
      if (first.empty())
        first = line;
      reads = reads ||
              std::ranges::any_of(kClockReads, [&](const char* read) { return Names(code, read); });
      if (code.ends_with(";"))
        end();
    }
    end();
  }
  std::ranges::sort(found);
  return found;
}

// Every time of the shared journal is the server's, moved by the session's
// offset that tests set: one function reads the clock, and every other
// statement asks it.
TEST(PostgresJournalSql, OnlyJournalNowReadsTheClock) {
  EXPECT_THAT(
      StatementsReadingTheClock(),
      ElementsAre(
          "postgres-session.sql, SessionFunctions: CREATE FUNCTION pg_temp.JournalNow() RETURNS "
          "timestamptz"));
}

}  // namespace
}  // namespace velkor::test
