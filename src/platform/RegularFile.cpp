/*
 * Collects a file in blocks of 64 KiB until Read returns 0, leaving the limit and errors to
 * RegularFile.
 */
#include "platform/RegularFile.h"

namespace velkor {

std::string ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
  RegularFile file(path, maxBytes);
  std::string bytes;
  std::string block(64 * 1024, '\0');
  while (const std::size_t count = file.Read(block.data(), block.size()))
    bytes.append(block, 0, count);
  return bytes;
}

}  // namespace velkor
