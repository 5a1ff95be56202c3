#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace velkor {

// The 8-bit code page that stands for the system's ANSI code page: on Windows
// the one GetACP() names, converted by Windows itself; elsewhere the character
// set of the process's locale (LC_CTYPE), UTF-8 where that is plain ASCII.
// Tests hand in others by name; those ICU converts everywhere.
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

  // How one code page turns text into bytes and back.
  class Converter {
   public:
    virtual ~Converter() = default;
    virtual std::string Encode(std::u16string_view text) = 0;
    virtual std::u16string Decode(std::string_view bytes) = 0;
  };

 private:
  class IcuCodePage;

  AnsiCodePage(std::string name, std::shared_ptr<Converter> converter)
      : name_(std::move(name)), converter_(std::move(converter)) {}

  std::string name_;
  std::shared_ptr<Converter> converter_;
};

}  // namespace velkor
