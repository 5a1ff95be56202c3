#pragma once

#include <string>

#include "platform/Failure.h"

namespace velkor {

// The database refused a connection or a statement, or the connection was
// lost. The message names the database by its URI with the password hidden.
class DatabaseFailure : public Failure {
 public:
  DatabaseFailure(std::u16string message, std::string sqlState, bool connectionLost)
      : Failure(std::move(message)),
        sqlState_(std::move(sqlState)),
        connectionLost_(connectionLost) {}

  // The five-character SQLSTATE of a refused statement; empty otherwise.
  const std::string& SqlState() const { return sqlState_; }
  bool ConnectionLost() const { return connectionLost_; }

 private:
  std::string sqlState_;
  bool connectionLost_;
};

}  // namespace velkor
