/*
 * Runs the shared JournalContract tests on SqliteJournal, through a store that opens the same file
 * on each call.
 */
#include <memory>

#include "JournalContract.h"
#include "journal/SqliteJournal.h"
#include "support/TempDir.h"

namespace velkor::test {

struct SqliteStore {
  std::unique_ptr<Journal> Open() { return std::make_unique<SqliteJournal>(folder / "h.journal"); }

  TempDir folder;
};

INSTANTIATE_TYPED_TEST_SUITE_P(SqliteJournalContract, JournalContract, SqliteStore);

}  // namespace velkor::test
