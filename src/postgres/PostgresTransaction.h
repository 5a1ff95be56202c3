#pragma once

#include "postgres/PostgresConnection.h"

namespace velkor {

// BEGIN until Commit; a transaction left without Commit is rolled back.
class PostgresTransaction {
 public:
  explicit PostgresTransaction(PostgresConnection& connection);
  ~PostgresTransaction();
  PostgresTransaction(const PostgresTransaction&) = delete;
  PostgresTransaction& operator=(const PostgresTransaction&) = delete;

  void Commit();

 private:
  PostgresConnection& connection_;
  bool open_ = true;
};

}  // namespace velkor
