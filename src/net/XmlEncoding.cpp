/*
 * Finds a document's encoding from its first bytes, trying the surest evidence first. A byte-order
 * mark decides at once, then the zero-byte pattern of an unmarked "<?"; otherwise the XML
 * declaration is parsed for its encoding name. An EBCDIC declaration is first turned into ASCII,
 * so one parser serves both kinds.
 */
#include "net/XmlEncoding.h"

#include <algorithm>
#include <utility>

#include "net/CharsetDecoder.h"
#include "net/CharsetTable.h"

namespace velkor {

namespace {
using namespace std::string_view_literals;

// substr clamps to the text's length, so a document shorter than the prefix compares unequal
// instead of being read past its end.
bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// The longer marks first: UTF-32LE's begins like UTF-16LE's.
constexpr std::pair<std::string_view, std::string_view> kByteOrderMarks[] = {
    {"\0\0\xFE\xFF"sv, "UTF-32BE"}, {"\xFF\xFE\0\0"sv, "UTF-32LE"}, {"\xEF\xBB\xBF", "UTF-8"},
    {"\xFE\xFF", "UTF-16BE"},       {"\xFF\xFE", "UTF-16LE"},
};

// "<?" in 16- and 32-bit units without a mark: the declaration, written in that encoding,
// can only name it.
constexpr std::pair<std::string_view, std::string_view> kUnmarkedUnicode[] = {
    {"\0\0\0<"sv, "UTF-32BE"},
    {"<\0\0\0"sv, "UTF-32LE"},
    {"\0<\0?"sv, "UTF-16BE"},
    {"<\0?\0"sv, "UTF-16LE"},
};

constexpr std::string_view kEbcdicDeclarationStart = "\x4C\x6F\xA7\x94";  // "<?xm"
constexpr std::string_view kEbcdicDeclarationEnd = "\x6F\x6E";            // "?>"

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view SkipSpace(std::string_view text) {
  while (!text.empty() && IsXmlSpace(text.front()))
    text.remove_prefix(1);
  return text;
}

// The encoding pseudo-attribute of an XML declaration at the start of text.
std::optional<std::string> DeclaredEncoding(std::string_view text) {
  // The size test guards text[5]. Requiring a space there keeps other instructions, such as
  // "<?xml-stylesheet", from passing as the declaration.
  if (!StartsWith(text, "<?xml") || text.size() < 6 || !IsXmlSpace(text[5]))
    return std::nullopt;
  const std::size_t end = text.find("?>");
  if (end == std::string_view::npos)
    return std::nullopt;
  // Starts at the space after "<?xml" and stops before "?>". With version="1.0" encoding="GBK" the
  // first round steps over version and the second returns GBK.
  std::string_view rest = text.substr(5, end - 5);
  for (rest = SkipSpace(rest); !rest.empty(); rest = SkipSpace(rest)) {
    // With neither "=" nor a space left, the name takes all of rest; the "=" test below then finds
    // rest empty and gives up.
    const std::size_t nameEnd =
        std::ranges::find_if(rest, [](char c) { return c == '=' || IsXmlSpace(c); }) - rest.begin();
    const std::string_view name = rest.substr(0, nameEnd);
    rest = SkipSpace(rest.substr(nameEnd));
    if (rest.empty() || rest.front() != '=')
      return std::nullopt;
    rest = SkipSpace(rest.substr(1));
    if (rest.empty() || (rest.front() != '"' && rest.front() != '\''))
      return std::nullopt;
    // The closing quote must be the same character as the opening one, so the other kind may stand
    // inside the value. For "GBK" in quotes close is 4, and the value is the 3 characters from
    // index 1.
    const std::size_t close = rest.find(rest.front(), 1);
    if (close == std::string_view::npos)
      return std::nullopt;
    if (name == "encoding")
      return std::string(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
  }
  return std::nullopt;
}

// The declaration of an EBCDIC document, read in IBM037: the characters of a declaration
// are the same in every EBCDIC code page.
std::string EbcdicDeclaration(std::string_view document) {
  // Without an end mark the empty string goes back, in which DeclaredEncoding finds nothing.
  const std::size_t end = document.find(kEbcdicDeclarationEnd);
  if (end == std::string_view::npos)
    return {};
  // The end mark is decoded too, because DeclaredEncoding looks for "?>" itself. Stopping there
  // spares decoding the whole document.
  const std::u16string text =
      DecodeCharset(*FindCharset("IBM037"), document.substr(0, end + kEbcdicDeclarationEnd.size()));
  std::string declaration;
  // Characters outside ASCII become "?", so the parser sees one byte per UTF-16 unit.
  for (const char16_t c : text)
    declaration += c < 0x80 ? static_cast<char>(c) : '?';
  return declaration;
}
}  // namespace

std::optional<std::string> DetectXmlEncoding(std::string_view document) {
  for (const auto& [mark, encoding] : kByteOrderMarks) {
    if (StartsWith(document, mark))
      return std::string(encoding);
  }
  for (const auto& [start, encoding] : kUnmarkedUnicode) {
    if (StartsWith(document, start))
      return std::string(encoding);
  }
  // IBM037 serves just to read the declaration; the encoding returned is the one the declaration
  // names.
  if (StartsWith(document, kEbcdicDeclarationStart))
    return DeclaredEncoding(EbcdicDeclaration(document));
  return DeclaredEncoding(document);
}

}  // namespace velkor
