/*
 * Ties a transaction to a scope on a connection that must outlive it.
 */
#include "postgres/PostgresTransaction.h"

#include "postgres/DatabaseFailure.h"

namespace velkor {

PostgresTransaction::PostgresTransaction(PostgresConnection& connection) : connection_(connection) {
  connection_.ExecuteScript("BEGIN");
}

PostgresTransaction::~PostgresTransaction() {
  if (!open_)
    return;
  try {
    connection_.ExecuteScript("ROLLBACK");
  } catch (const DatabaseFailure&) {
    // A lost connection has ended the transaction already.
  }
}

void PostgresTransaction::Commit() {
  // Cleared before COMMIT is sent, so that a failed COMMIT is not followed by a ROLLBACK.
  open_ = false;
  connection_.ExecuteScript("COMMIT");
}

}  // namespace velkor
