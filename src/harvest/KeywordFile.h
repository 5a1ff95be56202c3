#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/AnsiCodePage.h"
#include "platform/RegularFile.h"

namespace velkor {

// The largest keyword file read: 16 MiB, far more than anyone types.
inline constexpr long long kMaxKeywordFileBytes = 16 * 1024 * 1024;

// A keyword import file, read line by line as 8-bit text: LF or CR LF ends a
// line, a CR before anything else is dropped, byte 1A ends the file like its
// physical end. Open while the object lives.
class KeywordFile {
 public:
  // Throws FileFailure when the file cannot be opened for reading, or is not a
  // regular file of at most kMaxKeywordFileBytes.
  explicit KeywordFile(const std::filesystem::path& path);
  KeywordFile(const KeywordFile&) = delete;
  KeywordFile& operator=(const KeywordFile&) = delete;

  // The next line's bytes without its end; false once the file has ended.
  // Throws FileFailure when a read fails.
  bool ReadLine(std::string& line);

  // Appends every remaining line, decoded, to the keyword list text with "|"
  // between one line and the next. A failed read leaves the lines before it
  // appended.
  void AppendLinesTo(std::u16string& list, const AnsiCodePage& codePage);

 private:
  bool NextByte(char& byte);

  std::filesystem::path path_;
  RegularFile file_;
  std::array<char, 64 * 1024> buffer_{};
  size_t bufferEnd_ = 0;
  size_t bufferPos_ = 0;
  bool ended_ = false;
};

// Whether a chosen file name ends in the keyword file extension "txt", in any
// letter case.
bool HasKeywordFileExtension(std::u16string_view fileName);

}  // namespace velkor
