#pragma once

#include <string>

namespace velkor {

// Where a request goes: the fetcher's current target. Directory begins and
// ends with "/"; Port is 0 while none is known.
struct UrlTarget {
  std::u16string Scheme = u"http";
  std::u16string Host;
  int Port = 0;
  std::u16string Directory;
  std::u16string Document;
  std::u16string Query;
};

}  // namespace velkor
