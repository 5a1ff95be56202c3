#pragma once

#include <exception>

namespace velkor {

// Thrown through a running harvest to end it at once, from the message pump
// while a fetch waits or before a request starts. The entry under way is not
// handled: it gives no row, and a later run may fetch it again. It is no
// Failure, so the run never takes it for one broken entry and goes on.
class HarvestAbandoned : public std::exception {
 public:
  const char* what() const noexcept override { return "The harvest was abandoned."; }
};

}  // namespace velkor
