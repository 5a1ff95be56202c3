#include "net/DecodeBody.h"

#include "net/CharsetChoice.h"
#include "net/CharsetDecoder.h"
#include "net/CharsetTable.h"
#include "net/MediaType.h"
#include "platform/AsciiText.h"

namespace velkor {

std::u16string DecodeBody(std::u16string_view contentType, std::string_view body) {
  if (body.empty())
    return {};
  // Header values hold one byte per character; anything above U+00FF cannot name a charset.
  const std::optional<std::string> name =
      ChooseCharsetName(ParseMediaType(OneBytePerCharacter(contentType)), body);
  const std::optional<Charset> charset = name ? FindCharset(*name) : std::nullopt;
  return charset ? DecodeCharset(*charset, body) : OneCharacterPerByte(body);
}

}  // namespace velkor
