#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// Why a text given on the command line cannot be the marketplace's search
// endpoint, in English, or nothing when it can: "http://" or "https://", a
// host (a name, an IPv4 address or a bracketed IPv6 address), an optional
// port from 1 to 65535, and nothing after them, not even a "/".
std::optional<std::string> SearchEndpointProblem(std::string_view url);

}  // namespace velkor
