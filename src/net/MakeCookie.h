#pragma once

#include <optional>

#include "net/Cookie.h"
#include "net/SetCookie.h"
#include "net/UrlTarget.h"

namespace velkor {

// The cookie that a "Set-Cookie" header makes when it answers a request for the
// target at the moment now: host-only or for its domain, with its path and expiry
// time; the store gives it its times of creation and access. Empty when the cookie is
// dropped: a "Domain" that the host does not domain-match, a "Domain" naming a public
// suffix other than the host itself, or an http-only cookie outside http and https.
std::optional<Cookie> MakeCookie(const SetCookie& header, const UrlTarget& target,
                                 Cookie::Time now);

}  // namespace velkor
