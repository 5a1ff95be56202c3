/*
 * Opens a keyword file, refuses it unless it is a regular file within the size limit, and decodes
 * its lines into the keyword list. AppendLinesTo takes lines from ReadLine, which takes bytes from
 * NextByte, which refills a fixed buffer from the descriptor. A failed open, fstat or read is
 * thrown as a FileFailure.
 */
#include "harvest/KeywordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/AsciiText.h"
#include "platform/FileFailure.h"

namespace velkor {

namespace {

constexpr char kEndOfFile = '\x1A';

}  // namespace

KeywordFile::KeywordFile(const std::filesystem::path& path) : path_(path) {
  // O_NONBLOCK lets a FIFO open at once, so that the check below refuses it.
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor_ < 0)
    throw FileFailureOf("Cannot open file", path_, errno);
  struct stat status {};
  std::optional<FileFailure> refused;
  if (::fstat(descriptor_, &status) != 0)
    refused = FileFailureOf("Cannot open file", path_, errno);
  else if (S_ISDIR(status.st_mode))
    refused = FileFailureOf("Cannot open file", path_, EISDIR);
  else if (!S_ISREG(status.st_mode))
    refused = FileFailureOf("Cannot open file", path_, kNotARegularFile);
  else if (status.st_size > kMaxKeywordFileBytes)
    refused = FileFailureOf("Cannot open file", path_, EFBIG);
  // A constructor that throws gets no destructor call, so the descriptor is closed here. The
  // failure already holds its errno, which close could change.
  if (refused) {
    ::close(descriptor_);
    throw *refused;
  }
}

KeywordFile::~KeywordFile() {
  ::close(descriptor_);
}

bool KeywordFile::NextByte(char& byte) {
  if (ended_)
    return false;
  // The buffer is used up, so it is refilled; a read interrupted by a signal is tried again.
  if (bufferPos_ == bufferEnd_) {
    ssize_t count;
    do {
      count = ::read(descriptor_, buffer_.data(), buffer_.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0)
      throw FileFailureOf("Cannot read file", path_, errno);
    bufferPos_ = 0;
    bufferEnd_ = static_cast<size_t>(count);
  }
  // A read of 0 bytes leaves bufferEnd_ at 0, which marks the physical end. ended_ makes either
  // kind of end final, so later calls read nothing more.
  if (bufferEnd_ == 0 || buffer_[bufferPos_] == kEndOfFile) {
    ended_ = true;
    return false;
  }
  byte = buffer_[bufferPos_++];
  return true;
}

bool KeywordFile::ReadLine(std::string& line) {
  line.clear();
  bool started = false;
  char byte;
  while (NextByte(byte)) {
    started = true;
    if (byte == '\n')
      return true;
    // Before LF a CR is part of the line end; alone it is dropped.
    if (byte != '\r')
      line.push_back(byte);
  }
  // A last line without LF still counts: "a\nb" gives two lines, while "a\n" gives one and then
  // false.
  return started;
}

void KeywordFile::AppendLinesTo(std::u16string& list, const AnsiCodePage& codePage) {
  std::string line;
  // The separator goes before every line but the first, and empty lines are kept: "a\n\nb" appends
  // "a||b".
  for (bool first = true; ReadLine(line); first = false) {
    if (!first)
      list.push_back(u'|');
    list += codePage.Decode(line);
  }
}

// The dot is sought only after the last slash, so a folder's dot does not count: "a.txt/b" is
// refused, "a/b.TXT" accepted.
bool HasKeywordFileExtension(std::u16string_view fileName) {
  const size_t slash = fileName.find_last_of(u'/');
  const std::u16string_view name =
      slash == std::u16string_view::npos ? fileName : fileName.substr(slash + 1);
  const size_t dot = name.find_last_of(u'.');
  if (dot == std::u16string_view::npos)
    return false;
  return EqualsIgnoringAsciiCase(name.substr(dot + 1), u"txt");
}

}  // namespace velkor
