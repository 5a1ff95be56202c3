#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velkor {

// The 8-bit code page that stands for the system's ANSI code page: the
// character set of the process's locale (LC_CTYPE), UTF-8 where that is
// plain ASCII. Tests hand in others by name. System() is the platform's side
// (AnsiCodePagePosix.cpp); the rest is ICU's conversion.
class AnsiCodePage {
 public:
  // Decided on first use from the locale the process has set by then.
  static const AnsiCodePage& System();

  // An ICU converter name such as "GBK", "windows-1252" or "UTF-8";
  // throws Failure when ICU has no such converter.
  explicit AnsiCodePage(const std::string& name);

  // A character the code page cannot hold, or a lone surrogate, becomes "?".
  std::string Encode(std::u16string_view text) const;
  // Bytes that are not valid in the code page become U+FFFD.
  std::u16string Decode(std::string_view bytes) const;

  const std::string& Name() const { return name_; }

 private:
  class Converter;

  // Whether the converter is ICU's US-ASCII, which a locale without a
  // character set names.
  bool IsPlainAscii() const;

  std::string name_;
  std::shared_ptr<Converter> converter_;
};

}  // namespace velkor
