#include "DecodeBody.h"

#include "CharsetChoice.h"
#include "CharsetDecoder.h"
#include "CharsetTable.h"
#include "MediaType.h"

namespace velkor {

namespace {
// Header values hold one byte per character; anything above U+00FF cannot name a charset.
std::string HeaderBytes(std::u16string_view value) {
  std::string bytes(value.size(), '?');
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] <= 0xFF)
      bytes[i] = static_cast<char>(value[i]);
  }
  return bytes;
}
}  // namespace

// Only the "Content-Type" among the response's headers can name a character set, and it comes
// as contentType; a meta element's headers replace it inside the choice.
std::u16string DecodeBody(std::u16string_view contentType,
                          [[maybe_unused]] const HttpHeaders& headers, std::string_view body) {
  if (body.empty())
    return {};
  const std::optional<std::string> name =
      ChooseCharsetName(ParseMediaType(HeaderBytes(contentType)), body);
  const std::optional<Charset> charset = name ? FindCharset(*name) : std::nullopt;
  return charset ? DecodeCharset(*charset, body) : DecodeBytewise(body);
}

}  // namespace velkor
