#pragma once

#include <string>
#include <string_view>

namespace velkor {

// Whether text is a PostgreSQL connection URI: "postgresql://" or "postgres://",
// the two designators that libpq reads as one, in any case.
bool IsPostgresUri(std::string_view text);

// The URI with its designator in lower case, the only case libpq takes.
std::string WithLowerCaseDesignator(std::string_view uri);

// The URI as it may be shown. A password written without its escapes can hold
// any of the URI's separators, so everything from the first ":" after the
// designator to the last "@" reads "***", and so does the value of every
// parameter whose name or text has "pass" in it (password, sslpassword, ...).
std::string HidePassword(std::string_view uri);

// The message with every password that uri holds, as written, as libpq
// decodes it and in the pieces that libpq may read as a host, port or
// parameter of their own, and the PGPASSWORD of the environment replaced by
// "***".
std::string HidePasswordIn(std::string message, std::string_view uri);

}  // namespace velkor
