#include "harvest/KeywordFile.h"

#include "platform/AsciiText.h"
#include "platform/FileFailure.h"
#include "platform/PathText.h"

namespace velkor {

namespace {

constexpr char kEndOfFile = '\x1A';

FileFailure Failed(std::string_view what, const std::filesystem::path& path,
                   const RegularFileRefused& refused) {
  if (refused.Problem() == ReadProblem::NotARegularFile)
    return FileFailureOf(what, path, kNotARegularFile);
  return FileFailureOf(what, path, refused.Error());
}

}  // namespace

KeywordFile::KeywordFile(const std::filesystem::path& path) try
    : path_(path), file_(path, kMaxKeywordFileBytes) {
} catch (const RegularFileRefused& refused) {
  throw Failed("Cannot open file", path, refused);
}

bool KeywordFile::NextByte(char& byte) {
  if (ended_)
    return false;
  if (bufferPos_ == bufferEnd_) {
    try {
      bufferEnd_ = file_.Read(buffer_.data(), buffer_.size());
    } catch (const RegularFileRefused& refused) {
      throw Failed("Cannot read file", path_, refused);
    }
    bufferPos_ = 0;
  }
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

bool HasKeywordFileExtension(std::u16string_view fileName) {
  const std::u16string name = Utf16Of(PathFromUtf16(fileName).filename());
  const size_t dot = name.find_last_of(u'.');
  if (dot == std::u16string_view::npos)
    return false;
  return EqualsIgnoringAsciiCase(std::u16string_view(name).substr(dot + 1), u"txt");
}

}  // namespace velkor
