#include "net/CharsetDecoder.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/IcuConverter.h"

namespace velkor {

namespace {
constexpr std::string_view kCodePage936 = "windows-936-2000";
constexpr std::string_view kCodePage949 = "windows-949-2000";

// The ICU converters of the encodings that browsers read labels as. Their GBK is code page 936,
// whose ASCII runs skip ICU below. ISO-8859-16 has no converter in ICU; "replacement", which
// blanks a page out instead of reading it, is not taken: both keep ICU's reading of the name.
constexpr std::pair<std::string_view, std::string_view> kBrowserConverters[] = {
    {"UTF-8", "UTF-8"},
    {"IBM866", "IBM866"},
    {"ISO-8859-2", "ISO-8859-2"},
    {"ISO-8859-3", "ISO-8859-3"},
    {"ISO-8859-4", "ISO-8859-4"},
    {"ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-6", "ISO-8859-6"},
    {"ISO-8859-7", "ISO-8859-7"},
    {"ISO-8859-8", "ISO-8859-8"},
    {"ISO-8859-8-I", "ISO-8859-8"},
    {"ISO-8859-10", "ISO-8859-10"},
    {"ISO-8859-13", "ISO-8859-13"},
    {"ISO-8859-14", "ISO-8859-14"},
    {"ISO-8859-15", "ISO-8859-15"},
    {"KOI8-R", "KOI8-R"},
    {"KOI8-U", "KOI8-U"},
    {"macintosh", "macos-0_2-10.2"},
    {"windows-874", "windows-874-2000"},
    {"windows-1250", "windows-1250"},
    {"windows-1251", "windows-1251"},
    {"windows-1252", "windows-1252"},
    {"windows-1253", "windows-1253"},
    {"windows-1254", "windows-1254"},
    {"windows-1255", "windows-1255"},
    {"windows-1256", "windows-1256"},
    {"windows-1257", "windows-1257"},
    {"windows-1258", "windows-1258"},
    {"x-mac-cyrillic", "macos-7_3-10.2"},
    {"GBK", kCodePage936},
    {"gb18030", "gb18030"},
    {"Big5", "ibm-1375_P100-2008"},
    {"EUC-JP", "EUC-JP"},
    {"ISO-2022-JP", "ISO-2022-JP"},
    {"Shift_JIS", "ibm-943_P15A-2003"},
    {"EUC-KR", kCodePage949},
};

// Names whose reading is fixed whatever browsers make of them: Latin-1 one character per byte,
// ASCII as ASCII, the UTF-16 names by their byte order or mark.
bool KeepsItsOwnReading(const Charset& charset) {
  constexpr std::string_view kFixed[] = {"ISO_8859-1:1987", "US-ASCII", "UTF-16",
                                         "UTF-16BE",        "UTF-16LE", "ISO-10646-UCS-2"};
  return std::ranges::find(kFixed, charset.Names.front()) != std::end(kFixed);
}

std::string_view BrowserConverter(const Charset& charset) {
  if (charset.BrowserEncoding.empty() || KeepsItsOwnReading(charset))
    return {};
  const auto* found = std::ranges::find(kBrowserConverters, charset.BrowserEncoding,
                                        &std::pair<std::string_view, std::string_view>::first);
  return found == std::end(kBrowserConverters) ? std::string_view() : found->second;
}

// The registry's names of code page 936 that browsers do not know (CP936, MS936, ...) read as
// their GBK; GB18030's as GB18030.
std::string_view OverriddenConverter(std::string_view registryName) {
  if (registryName == "GBK")
    return kCodePage936;
  if (registryName == "GB18030")
    return "gb18030";
  return {};
}

// ICU's aliases that the registry's standards (IANA, then MIME) vouch for come first; its
// other aliases only when neither knows any name of the character set.
std::string ResolveConverter(const Charset& charset) {
  if (const std::string_view name = OverriddenConverter(charset.Names.front()); !name.empty())
    return std::string(name);
  for (const char* standard : {"IANA", "MIME"}) {
    for (const std::string_view name : charset.Names) {
      UErrorCode error = U_ZERO_ERROR;
      const char* found = ucnv_getCanonicalName(std::string(name).c_str(), standard, &error);
      if (U_SUCCESS(error) && found != nullptr && *found != '\0')
        return found;
    }
  }
  for (const std::string_view name : charset.Names) {
    UErrorCode error = U_ZERO_ERROR;
    const char* found = ucnv_getAlias(std::string(name).c_str(), 0, &error);
    if (U_SUCCESS(error) && found != nullptr)
      return found;
  }
  return {};
}

const std::vector<std::string>& ResolvedConverters() {
  static const std::vector<std::string> converters = [] {
    std::vector<std::string> names;
    for (std::size_t index = 0; index < CharsetCount(); ++index)
      names.push_back(ResolveConverter(CharsetAt(index)));
    return names;
  }();
  return converters;
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// ICU's "UTF-16" and "UTF-32" swallow the byte-order mark; the converters of an explicit
// order keep it. Without a mark the order is big-endian.
std::string_view WithExplicitByteOrder(std::string_view converter, std::string_view bytes) {
  using namespace std::string_view_literals;
  if (converter == "UTF-16")
    return StartsWith(bytes, "\xFF\xFE") ? "UTF-16LE" : "UTF-16BE";
  if (converter == "UTF-32")
    return StartsWith(bytes, "\xFF\xFE\0\0"sv) ? "UTF-32LE" : "UTF-32BE";
  return converter;
}

// Decodes bytes with the converter and appends the text at text[written], growing text when a
// character set gives more code units than bytes.
void AppendConverted(UConverter* converter, std::string_view bytes, std::u16string& text,
                     std::size_t& written) {
  const char* source = bytes.data();
  const char* const sourceEnd = bytes.data() + bytes.size();
  ConvertGrowing(text, written, [&](UChar* target, UChar* targetEnd, UErrorCode& error) {
    ucnv_toUnicode(converter, &target, targetEnd, &source, sourceEnd, nullptr, true, &error);
    return target;
  });
}

bool IsAscii(char byte) {
  return static_cast<unsigned char>(byte) < 0x80;
}

// In code page 936 a byte below 0x80 outside a character is that ASCII character, and every
// byte from 0x81 to 0xFE begins a character of two bytes. So the ASCII runs of a page, most of
// its markup, are widened here, and ICU gets only the runs between them, each ending on a
// character boundary. (Not so in GB18030, whose four-byte characters hold ASCII digits.)
std::size_t EndOfCodePage936Run(std::string_view bytes, std::size_t at) {
  while (at < bytes.size() && !IsAscii(bytes[at])) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    at += byte >= 0x81 && byte <= 0xFE ? 2 : 1;
  }
  return std::min(at, bytes.size());
}

void AppendCodePage936(UConverter* converter, std::string_view bytes, std::u16string& text,
                       std::size_t& written) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t asciiEnd =
        std::find_if_not(bytes.begin() + at, bytes.end(), IsAscii) - bytes.begin();
    std::transform(bytes.begin() + at, bytes.begin() + asciiEnd, text.begin() + written,
                   [](char byte) { return static_cast<char16_t>(byte); });
    written += asciiEnd - at;
    at = EndOfCodePage936Run(bytes, asciiEnd);
    AppendConverted(converter, bytes.substr(asciiEnd, at - asciiEnd), text, written);
  }
}

// Code page 949 reads the bytes 80 and FF and its user-defined rows (C9 and FE leads, in the
// private use area) as characters; browsers read them as malformed.
bool OutsideBrowsersEucKr(char16_t c) {
  return c == 0x0080 || c == 0xF8F7 || (c >= 0xE000 && c <= 0xE0BB);
}

std::u16string Convert(UConverter* converter, std::string_view converterName,
                       std::string_view bytes) {
  ucnv_resetToUnicode(converter);
  // One byte gives at most one code unit in the common character sets, and always in code page
  // 936, whose ASCII runs are written straight into the text.
  std::u16string text(bytes.size() + 2, u'\0');
  std::size_t written = 0;
  if (converterName == kCodePage936)
    AppendCodePage936(converter, bytes, text, written);
  else
    AppendConverted(converter, bytes, text, written);
  text.resize(written);
  if (converterName == kCodePage949)
    std::ranges::replace_if(text, OutsideBrowsersEucKr, u'\uFFFD');
  return text;
}

// Converters are opened once per character set and kept; a converter holds state while it
// works, so one conversion at a time uses it.
class ConverterCache {
 public:
  static ConverterCache& Instance() {
    static ConverterCache cache;
    return cache;
  }

  // Empty optional when ICU cannot open the converter.
  std::optional<std::u16string> Decode(const std::string& converterName, std::string_view bytes) {
    const std::lock_guard lock(mutex_);
    auto [entry, added] = converters_.try_emplace(converterName);
    if (added) {
      UErrorCode error = U_ZERO_ERROR;
      entry->second = OpenIcuConverter(converterName.c_str(), error);
    }
    if (!entry->second)
      return std::nullopt;
    return Convert(entry->second.get(), converterName, bytes);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, IcuConverter, std::less<>> converters_;
};
}  // namespace

std::string_view IcuConverterName(const Charset& charset) {
  if (const std::string_view converter = BrowserConverter(charset); !converter.empty())
    return converter;
  return ResolvedConverters()[charset.Index];
}

std::u16string DecodeCharset(const Charset& charset, std::string_view bytes) {
  const std::string_view converter = IcuConverterName(charset);
  if (converter.empty())
    return OneCharacterPerByte(bytes);
  std::optional<std::u16string> text = ConverterCache::Instance().Decode(
      std::string(WithExplicitByteOrder(converter, bytes)), bytes);
  return text ? std::move(*text) : OneCharacterPerByte(bytes);
}

}  // namespace velkor
