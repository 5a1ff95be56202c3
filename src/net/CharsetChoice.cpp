/*
 * Sorts a media type by exact, lower-case comparison into XML, HTML or other, which decides
 * whether the body or the header is asked first.
 */
#include "net/CharsetChoice.h"

#include "net/HtmlMetaCharset.h"
#include "net/XmlEncoding.h"

namespace velkor {

namespace {
bool EndsWithXmlSuffix(const std::string& subtype) {
  return subtype.ends_with("+xml");
}

bool IsXml(const MediaType& type) {
  if (type.Type == "application" &&
      (type.Subtype == "xml" || type.Subtype == "xml-external-parsed-entity" ||
       type.Subtype == "xml-dtd"))
    return true;
  // image/svg+xml counts as XML, but text/xml does not: it goes by the header's charset, then by
  // TextDefault.
  return type.Type != "text" && EndsWithXmlSuffix(type.Subtype);
}

bool IsHtml(const MediaType& type) {
  return type.Type == "text" && (type.Subtype == "html" || type.Subtype == "html-sandboxed");
}

std::optional<std::string> TextDefault(const MediaType& type) {
  if (type.Type != "text")
    return std::nullopt;
  if (type.Subtype == "xml" || type.Subtype == "xml-external-parsed-entity" ||
      EndsWithXmlSuffix(type.Subtype))
    return "us-ascii";
  return "ISO-8859-1";
}
}  // namespace

std::optional<std::string> ChooseCharsetName(const MediaType& type, std::string_view body) {
  // The header's charset is not consulted for these types.
  if (IsXml(type))
    return DetectXmlEncoding(body).value_or("UTF-8");
  if (IsHtml(type)) {
    // A page that declares nothing falls through to the header's charset, then to ISO-8859-1.
    if (auto declared = FindHtmlMetaCharset(body))
      return declared;
  }
  if (type.Charset)
    return type.Charset;
  return TextDefault(type);
}

}  // namespace velkor
