#include <chrono>
#include <memory>

#include "JournalContract.h"
#include "journal/PostgresJournal.h"
#include "support/PostgresServer.h"

namespace velkor::test {

struct PostgresStore {
  PostgresStore() { server.CreateDatabase("harvest"); }
  std::unique_ptr<Journal> Open() {
    return std::make_unique<PostgresJournal>(server.Uri("harvest"), std::chrono::seconds(300));
  }

  PostgresServer server;
};

INSTANTIATE_TYPED_TEST_SUITE_P(PostgresJournalContract, JournalContract, PostgresStore);

}  // namespace velkor::test
