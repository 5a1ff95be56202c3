#include "net/HtmlMetaCharset.h"

#include "net/HtmlStartTags.h"
#include "net/MediaType.h"
#include "platform/AsciiText.h"

namespace velkor {

namespace {
// The charset of a meta "Content-Type"; its headers replace the response's, so a type
// without a charset means none, which reads as ISO-8859-1.
std::optional<std::string> ContentTypeCharset(const HtmlStartTags::Tag& meta) {
  const auto httpEquiv = meta.Find("http-equiv");
  const auto content = meta.Find("content");
  if (!httpEquiv || !content ||
      !EqualsIgnoringAsciiCase(TrimSpaceTabCrLfFf(*httpEquiv), "Content-Type"))
    return std::nullopt;
  return ParseMediaType(*content).Charset.value_or("ISO-8859-1");
}
}  // namespace

std::optional<std::string> FindHtmlMetaCharset(std::string_view page) {
  HtmlStartTags tags(page);
  bool inHtml = false;
  bool inHead = false;
  std::optional<std::string> fromContentType;
  while (const auto tag = tags.Next()) {
    if (tag->Is("body"))
      break;
    inHtml = inHtml || tag->Is("html");
    inHead = inHead || tag->Is("head");
    if (!inHtml || !inHead || !tag->Is("meta"))
      continue;
    if (const auto charset = tag->Find("charset"); charset && !TrimSpaceTabCrLfFf(*charset).empty())
      return std::string(TrimSpaceTabCrLfFf(*charset));
    if (!fromContentType)
      fromContentType = ContentTypeCharset(*tag);
  }
  return fromContentType;
}

}  // namespace velkor
