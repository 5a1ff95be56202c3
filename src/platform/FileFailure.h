#pragma once

#include <filesystem>
#include <string_view>

#include "platform/Failure.h"

namespace velkor {

// A file could not be opened, read or written; the message names the file.
class FileFailure : public Failure {
 public:
  using Failure::Failure;
};

// What every file failure says: `what` ("Cannot write file"), the path in
// double quotes, a full stop and the reason, for instance
// Cannot write file "/tmp/rows.csv". No space left on device
FileFailure FileFailureOf(std::string_view what, const std::filesystem::path& path,
                          std::u16string_view reason);

// The reason given for a folder, a FIFO, a device or anything else that is
// not a plain file where one is needed.
inline constexpr std::u16string_view kNotARegularFile = u"Not a regular file";

// The same with the system's reason for an errno value, in the locale's words.
FileFailure FileFailureOf(std::string_view what, const std::filesystem::path& path, int error);

}  // namespace velkor
