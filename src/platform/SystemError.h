#pragma once

#include <string>

namespace velkor {

// The system's words for one of its error numbers (errno on POSIX, a
// GetLastError code on Windows), in the user's language.
std::u16string SystemErrorText(int error);

// Failures that the program finds itself and names in the system's words.
enum class KnownError {
  IsAFolder,  // "Is a directory"
  TooLarge,   // "File too large"
};

// The system's error number for a KnownError.
int ErrorNumberOf(KnownError error);

}  // namespace velkor
