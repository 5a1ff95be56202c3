#pragma once

#include "platform/Failure.h"

namespace velkor {

// A journal that cannot be created, read or written: the disk, the folder or
// the database failed. The message names the journal.
class JournalFailure : public Failure {
 public:
  using Failure::Failure;
};

// A journal that this harvest must not use: not a journal, of an unknown
// version, damaged, or another harvest's. Nothing has been requested or
// written.
class JournalRefusal : public Failure {
 public:
  using Failure::Failure;
};

}  // namespace velkor
