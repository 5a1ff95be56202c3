// Reads any bytes as a keyword file. The lines must be the bytes before the
// first 1A split at each LF, every CR dropped, no empty line after a last LF;
// the keyword list text must be those lines decoded and joined by "|".

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Utf16Input.h"
#include "harvest/KeywordFile.h"
#include "platform/AnsiCodePage.h"

namespace {

std::vector<std::string> ExpectedLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string line;
    for (const char c : bytes.substr(0, end))
      if (c != '\r')
        line.push_back(c);
    lines.push_back(std::move(line));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
  return lines;
}

// The input as a file of its own, without touching the disk.
std::string InputFile(const std::uint8_t* data, std::size_t size) {
  static const int descriptor = [] {
    const int created = memfd_create("keywords", 0);
    if (created < 0)
      std::abort();
    return created;
  }();
  if (ftruncate(descriptor, 0) != 0 ||
      pwrite(descriptor, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  return "/proc/self/fd/" + std::to_string(descriptor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::fuzz::Require;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = InputFile(data, size);
  const auto expected = ExpectedLines(bytes);

  std::vector<std::string> lines;
  {
    velkor::KeywordFile file(path);
    for (std::string line; file.ReadLine(line);)
      lines.push_back(line);
    std::string line = "left over";
    Require(!file.ReadLine(line) && line.empty(), "an ended file stays ended");
  }
  Require(lines == expected, "the lines are the bytes split at LF without CRs");

  // The code page the keyword files of the marketplace are mostly written in.
  static const velkor::AnsiCodePage codePage("GBK");
  std::u16string joined;
  for (size_t i = 0; i < lines.size(); ++i)
    joined += (i > 0 ? u"|" : u"") + codePage.Decode(lines[i]);
  std::u16string list = u"before";
  velkor::KeywordFile(path).AppendLinesTo(list, codePage);
  Require(list == u"before" + joined, "the list text is the decoded lines joined by |");
  return 0;
}
