#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/ScriptedServer.h"

namespace velkor::test {

// The server's side of PostgreSQL's wire protocol, as much as a
// ScriptedServer needs to stand in for a server: a client's start-up, a
// password asked in clear text, and the answer to one statement.

// Reads the client's start-up message, refusing encryption first when asked
// ("N"); false when the client closes first.
bool ReadStartup(ScriptedConnection& connection);

// Asks for the password in clear text, as a server on the way may do, and
// gives what the client answers.
std::optional<std::string> AskPasswordInClearText(ScriptedConnection& connection);

// Lets the client in: no password, no parameters, ready for a statement.
std::string LetIn();

// Reads the messages of one statement up to its Sync (or a simple Query);
// false when the client closes first.
bool ReadStatement(ScriptedConnection& connection);

// The answer to an extended-protocol statement with one integer column and no
// row.
std::string NoRows(std::string_view column);

}  // namespace velkor::test
