#pragma once

#include "platform/Failure.h"

namespace velkor {

// A page that could not be had for a reason that passes (the server asked to
// come back later, a connection was reset), after every repeat that was
// allowed. A later run may well fetch it, so a run with a journal leaves a
// shop page that failed so for that run.
class PassingFailure : public Failure {
 public:
  using Failure::Failure;
};

}  // namespace velkor
