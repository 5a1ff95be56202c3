/*
 * Converts text between UTF-16 and the code page that GetACP() reports, through the Windows API.
 * System() builds one page on first use and hands out the same one from then on. Its converter
 * asks Windows for the output size first, then converts into a string of exactly that size; a size
 * of 0 or a second result that differs from the first ends in a Failure.
 */
#include <windows.h>

#include <climits>
#include <string>

#include "platform/AnsiCodePage.h"
#include "platform/Failure.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

[[noreturn]] void ThrowConversionFailure(UINT codePage) {
  throw Failure(u"Code page " + FromUtf8(std::to_string(codePage)) + u": conversion error " +
                FromUtf8(std::to_string(GetLastError())));
}

int CheckedLength(size_t size, UINT codePage) {
  // The API takes lengths as int, so a longer text would reach it with a wrong, perhaps negative,
  // count.
  if (size > INT_MAX)
    ThrowConversionFailure(codePage);
  return static_cast<int>(size);
}

// Windows' own conversion, with no flags and no default character: what Windows
// cannot hold becomes its default character or a best-fit look-alike, as in every
// other program of the system.
class WindowsCodePage : public AnsiCodePage::Converter {
 public:
  explicit WindowsCodePage(UINT codePage) : codePage_(codePage) {}

  std::string Encode(std::u16string_view text) override {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text has to return before the
    // call.
    if (text.empty())
      return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = CheckedLength(text.size(), codePage_);
    const int size = WideCharToMultiByte(codePage_, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
      ThrowConversionFailure(codePage_);
    std::string out(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(codePage_, 0, wide, length, out.data(), size, nullptr, nullptr) != size)
      ThrowConversionFailure(codePage_);
    return out;
  }

  std::u16string Decode(std::string_view bytes) override {
    if (bytes.empty())
      return {};
    const int length = CheckedLength(bytes.size(), codePage_);
    const int size = MultiByteToWideChar(codePage_, 0, bytes.data(), length, nullptr, 0);
    if (size <= 0)
      ThrowConversionFailure(codePage_);
    // Counted in UTF-16 units: a character above U+FFFF takes two.
    std::u16string out(static_cast<size_t>(size), u'\0');
    if (MultiByteToWideChar(codePage_, 0, bytes.data(), length,
                            reinterpret_cast<wchar_t*>(out.data()), size) != size)
      ThrowConversionFailure(codePage_);
    return out;
  }

 private:
  const UINT codePage_;
};

}  // namespace

const AnsiCodePage& AnsiCodePage::System() {
  static const AnsiCodePage page = [] {
    const UINT codePage = GetACP();
    // Code page 1252 is named "windows-1252".
    return AnsiCodePage("windows-" + std::to_string(codePage),
                        std::make_shared<WindowsCodePage>(codePage));
  }();
  return page;
}

}  // namespace velkor
