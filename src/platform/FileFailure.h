#pragma once

#include "platform/Failure.h"

namespace velkor {

// A file could not be opened, read or written; the message names the file.
class FileFailure : public Failure {
 public:
  using Failure::Failure;
};

}  // namespace velkor
