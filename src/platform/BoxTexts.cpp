/*
 * Words the title and the failure text of message boxes, working on UTF-16 units and using ICU for
 * lower case.
 */
#include "platform/BoxTexts.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace velkor {

std::u16string ApplicationTitle(std::u16string_view programFileName) {
  // Without a "." find gives npos and substr keeps the whole name. "VIEWER.EXE" becomes "Viewer";
  // a name starting with "." gives an empty title.
  const std::u16string_view name = programFileName.substr(0, programFileName.find(u'.'));
  if (name.empty())
    return {};
  std::u16string title(1, name.front());
  const auto* units = reinterpret_cast<const UChar*>(name.data());
  const auto length = static_cast<int32_t>(name.size());
  // If the first character is a surrogate pair, its second half is read here alone and copied
  // unchanged, so the pair survives.
  for (int32_t i = 1; i < length;) {
    UChar32 c;
    U16_NEXT(units, i, length, c);
    c = u_tolower(c);
    if (U_IS_BMP(c)) {
      title.push_back(static_cast<char16_t>(c));
    } else {
      title.push_back(static_cast<char16_t>(U16_LEAD(c)));
      title.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
  }
  return title;
}

std::u16string FailureBoxText(std::u16string_view message) {
  std::u16string text(message);
  // Compares codes: "Done!" stays as it is, since "!" is below ".", while "Why?" becomes "Why?."
  if (!text.empty() && text.back() > u'.')
    text.push_back(u'.');
  return text;
}

}  // namespace velkor
