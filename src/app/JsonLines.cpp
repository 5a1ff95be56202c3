/*
 * Builds the whole JSON Lines text in memory, then writes it with a single WriteAll inside
 * ReplaceFile. Keys and values come from two parallel arrays matched by index. Only the values are
 * escaped, and since that covers CR and LF, a row stays on one line whatever its texts hold.
 */
#include "app/JsonLines.h"

#include <cstdio>
#include <string_view>

#include "output/ReplaceFile.h"
#include "platform/FileFailure.h"
#include "platform/Files.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

// The ShopRecord names, in column order.
constexpr std::string_view kNames[] = {"RowNumber", "ShopTitle", "WangwangId",   "Address",
                                       "Sales",     "Contact",   "MainBusiness", "ShopUrl"};

// A JSON string: the quote, the backslash and the control characters escaped
// (RFC 8259), everything else as its UTF-8 bytes.
void AppendString(std::string& json, std::u16string_view text) {
  json += '"';
  // Going byte by byte is sound because the bytes of a longer UTF-8 sequence are all 0x80 or more
  // and match no case below.
  for (const char c : ToUtf8(text)) {
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
          json += escaped;
        } else {
          json += c;
        }
    }
  }
  json += '"';
}

}  // namespace

std::string JsonLinesText(const ResultList& rows) {
  std::string json;
  for (int i = 0; i < rows.Count(); ++i) {
    const ShopRecord row = rows.GetRow(i);
    // Must keep the order of kNames, or values end up under the wrong keys.
    const std::u16string* fields[] = {&row.RowNumber,    &row.ShopTitle, &row.WangwangId,
                                      &row.Address,      &row.Sales,     &row.Contact,
                                      &row.MainBusiness, &row.ShopUrl};
    json += '{';
    for (std::size_t f = 0; f < std::size(fields); ++f) {
      if (f > 0)
        json += ',';
      json += '"';
      json += kNames[f];
      json += "\":";
      AppendString(json, *fields[f]);
    }
    json += "}\n";
  }
  return json;
}

void SaveJsonLinesFile(const ResultList& rows, const std::filesystem::path& path) {
  // Made before ReplaceFile is called, so a failure here leaves the file at path untouched.
  const std::string json = JsonLinesText(rows);
  ReplaceFile(path, [&](FileHandle file, const std::filesystem::path&) {
    if (const int error = WriteAll(file, json); error != 0)
      throw FileFailureOf("Cannot write file", path, error);
  });
}

}  // namespace velkor
