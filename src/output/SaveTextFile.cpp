#include "output/SaveTextFile.h"

#include <bit>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/FileFailure.h"
#include "platform/Files.h"
#include "platform/PathText.h"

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
// its first NUL. Returns 0 or the system's error of the first failed write.
int WriteLines(FileHandle file, std::u16string_view text) {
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
std::filesystem::path FullPath(const std::filesystem::path& path) {
  std::error_code ignored;
  const std::filesystem::path fullPath = std::filesystem::absolute(path, ignored);
  return fullPath.empty() ? path : fullPath;
}

FileFailure MakeFailure(std::string_view what, const std::filesystem::path& path, int error) {
  return FileFailureOf(what, FullPath(path), error);
}

}  // namespace

void SaveTextFile(std::u16string_view text, std::u16string_view path) {
  const std::filesystem::path fileName = PathFromUtf16(path);
  const DumpFile file = OpenDumpFile(fileName);
  if (file.NotARegularFile) {
    throw FileFailureOf("Cannot create file", FullPath(fileName), kNotARegularFile);
  }
  if (file.File == kNoFile) {
    throw MakeFailure("Cannot create file", fileName, file.Error);
  }
  int error = WriteLines(file.File, text);
  if (const int closed = CloseFile(file.File); closed != 0 && error == 0) {
    error = closed;
  }
  if (error != 0) {
    throw MakeFailure("Cannot write file", fileName, error);
  }
}

}  // namespace velkor
