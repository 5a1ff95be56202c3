#include "output/SaveTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "output/WriteAll.h"
#include "platform/FileFailure.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

constexpr std::string_view kByteOrderMark = "\xFF\xFE";
constexpr std::string_view kLineEnd{"\r\0\n\0", 4};
// The file is written in pieces of about this many bytes, so that a long page
// needs no second copy of itself.
constexpr std::size_t kPieceBytes = 1 << 20;

bool EndsLine(char16_t unit) {
  return unit == u'\r' || unit == u'\n' || unit == u'\0';
}

void AppendLittleEndian(std::string& bytes, std::u16string_view units) {
  if constexpr (std::endian::native == std::endian::little) {
    bytes.append(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t));
  } else {
    for (const char16_t unit : units) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
  }
}

// Writes the byte-order mark and the text's lines, each ended by CR LF, up to
// its first NUL. Returns 0 or the errno of the first failed write.
int WriteLines(int file, std::u16string_view text) {
  std::string piece(kByteOrderMark);
  int error = 0;
  const auto send = [&](bool atEnd) {
    if (error == 0 && (atEnd || piece.size() >= kPieceBytes)) {
      error = WriteAll(file, piece);
      piece.clear();
    }
  };
  std::size_t at = 0;
  while (at < text.size() && text[at] != u'\0' && error == 0) {
    const std::size_t lineAt = at;
    while (at < text.size() && !EndsLine(text[at])) {
      ++at;
    }
    for (std::u16string_view line = text.substr(lineAt, at - lineAt); !line.empty();) {
      const std::u16string_view part = line.substr(0, kPieceBytes / sizeof(char16_t));
      AppendLittleEndian(piece, part);
      line.remove_prefix(part.size());
      send(false);
    }
    piece += kLineEnd;
    send(false);
    if (at < text.size() && text[at] == u'\r') {
      ++at;
    }
    if (at < text.size() && text[at] == u'\n') {
      ++at;
    }
  }
  send(true);
  return error;
}

// Failures name the full path.
std::filesystem::path FullPath(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path fullPath = std::filesystem::absolute(path, ignored);
  return fullPath.empty() ? std::filesystem::path(path) : fullPath;
}

FileFailure MakeFailure(std::string_view what, const std::string& path, int error) {
  return FileFailureOf(what, FullPath(path), error);
}

}  // namespace

void SaveTextFile(std::u16string_view text, std::u16string_view path) {
  const std::string fileName = ToUtf8(path);
  // Never through a link, and never anything but a regular file: a FIFO would
  // block the open without O_NONBLOCK, and only a regular file is cut to nothing.
  const int file = open(fileName.c_str(),
                        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (file < 0) {
    throw MakeFailure("Cannot create file", fileName, errno);
  }
  struct stat status {};
  std::optional<FileFailure> refused;
  if (fstat(file, &status) != 0) {
    refused = MakeFailure("Cannot create file", fileName, errno);
  } else if (!S_ISREG(status.st_mode)) {
    refused = FileFailureOf("Cannot create file", FullPath(fileName), kNotARegularFile);
  } else if (status.st_uid != geteuid()) {
    // Made by someone else in a shared folder, to read the pages written there.
    refused = FileFailureOf("Cannot create file", FullPath(fileName), kOwnedByAnotherUser);
  } else if (ftruncate(file, 0) != 0) {
    refused = MakeFailure("Cannot create file", fileName, errno);
  }
  if (refused) {
    close(file);
    throw *refused;
  }
  int error = WriteLines(file, text);
  if (close(file) != 0 && error == 0) {
    error = errno;
  }
  if (error != 0) {
    throw MakeFailure("Cannot write file", fileName, error);
  }
}

}  // namespace velkor
