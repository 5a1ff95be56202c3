#pragma once

#include <string>

#include "platform/Failure.h"
#include "platform/Utf.h"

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

// A journal of a schema version that this program does not read.
inline JournalRefusal JournalOfOtherVersion(const std::string& name, const std::string& version,
                                            int readable) {
  return JournalRefusal(FromUtf8("The journal '" + name + "' is of version " + version +
                                 ", which this program (version " + std::to_string(readable) +
                                 " journals) cannot read."));
}

// A journal that its program would not have written: edited by hand, say.
inline JournalRefusal DamagedJournal(const std::string& name, const std::string& what) {
  return JournalRefusal(FromUtf8("The journal '" + name + "' is damaged: " + what + "."));
}

}  // namespace velkor
