// Decodes any body under any media type: the first line of the input is the "Content-Type"
// value (one byte per character), the rest the body. Nothing may crash, and code page 936,
// whose ASCII runs skip ICU, must give exactly what ICU gives for the whole body.

#include <unicode/ucnv.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/CharsetDecoder.h"
#include "net/CharsetTable.h"
#include "net/DecodeBody.h"
#include "platform/IcuConverter.h"

namespace {

// The body through ICU's code page 936 converter in one piece.
std::u16string WholeCodePage936(std::string_view bytes) {
  static UConverter* const converter = [] {
    UErrorCode error = U_ZERO_ERROR;
    UConverter* opened = velkor::OpenIcuConverter("windows-936-2000", error).release();
    if (U_FAILURE(error))
      std::abort();
    return opened;
  }();
  std::u16string text(bytes.size() + 2, u'\0');
  UChar* target = text.data();
  const char* source = bytes.data();
  UErrorCode error = U_ZERO_ERROR;
  ucnv_toUnicode(converter, &target, text.data() + text.size(), &source,
                 bytes.data() + bytes.size(), nullptr, true, &error);
  if (U_FAILURE(error))
    std::abort();
  text.resize(static_cast<std::size_t>(target - text.data()));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = std::min(input.find('\n'), input.size());
  std::u16string contentType;
  for (const char byte : input.substr(0, lineEnd))
    contentType += static_cast<char16_t>(static_cast<unsigned char>(byte));
  const std::string_view body = input.substr(std::min(lineEnd + 1, input.size()));

  velkor::DecodeBody(contentType, body);
  if (velkor::DecodeCharset(*velkor::FindCharset("GBK"), body) != WholeCodePage936(body))
    std::abort();
  return 0;
}
