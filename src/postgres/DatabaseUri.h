#pragma once

#include <string>
#include <string_view>

namespace velkor {

// Whether text is a PostgreSQL connection URI: "postgresql://" or "postgres://",
// the two designators that libpq reads as one.
bool IsPostgresUri(std::string_view text);

// The URI as it may be shown: the password of its user part and the value of
// every "password" parameter read "***".
std::string HidePassword(std::string_view uri);

// The message with every password that uri holds, as written and as libpq
// decodes it, and the PGPASSWORD of the environment replaced by "***".
std::string HidePasswordIn(std::string message, std::string_view uri);

}  // namespace velkor
