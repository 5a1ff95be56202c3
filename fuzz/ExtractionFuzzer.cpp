// Runs the markup extraction on any UTF-16 text with markers taken from the
// input. The primitives must agree with a plain reading of their rules on top
// of std::u16string_view::find, and every value handed back must be a trimmed
// piece of the text it came from.
// Input: one byte each for the lengths of two markers, then UTF-16 units: the
// first marker, the second marker, the text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Utf16Input.h"
#include "harvest/MarkerSearch.h"
#include "harvest/ShopMarkup.h"
#include "platform/AsciiText.h"

namespace {

using velkor::fuzz::Require;
using View = std::u16string_view;

// Lengths are taken modulo this value, so the markers ask for 0 to 47 units.
constexpr std::size_t kLongestMarker = 48;  // past the length where long markers skip ahead

// The empty test comes first because front() and back() need at least one unit.
bool IsTrimmed(View text) {
  return text.empty() ||
         (!velkor::IsAtOrBelowSpace(text.front()) && !velkor::IsAtOrBelowSpace(text.back()));
}

// Compares addresses, not characters, so equal text stored elsewhere fails. An empty piece passes
// wherever it points, since a default View points nowhere.
bool IsPieceOf(View piece, View whole) {
  return piece.empty() || (piece.data() >= whole.data() &&
                           piece.data() + piece.size() <= whole.data() + whole.size());
}

// Strips all units up to U+0020 from both ends, NUL and the control characters included.
View PlainTrim(View text) {
  while (!text.empty() && text.front() <= u' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() <= u' ')
    text.remove_suffix(1);
  return text;
}

// The end marker counts only after the start marker, and a missing marker gives an empty view.
// With "x[ ab ]", "[" and "]", startAt is 1, rest is " ab ]", endAt is 4 and the result is "ab".
View PlainBetween(View text, View start, View end) {
  const std::size_t startAt = text.find(start);
  if (startAt == View::npos)
    return {};
  const View rest = text.substr(startAt + start.size());
  const std::size_t endAt = rest.find(end);
  return endAt == View::npos ? View{} : PlainTrim(rest.substr(0, endAt));
}

// Two markers in a row give no piece between them, but blanks between markers give an empty one:
// "a| |b|" split at "|" gives "a", "" and "b", while "a||b" gives "a" and "b".
std::vector<View> PlainSplit(View text, View marker) {
  text = PlainTrim(text);
  std::vector<View> pieces;
  while (!text.empty()) {
    // An empty marker would be found at 0 and remove nothing, so the loop would not end. Treating
    // it as absent makes the whole trimmed text one piece.
    const std::size_t at = marker.empty() ? View::npos : text.find(marker);
    if (at != 0)
      pieces.push_back(PlainTrim(text.substr(0, at)));
    if (at == View::npos)
      break;
    text.remove_prefix(at + marker.size());
  }
  return pieces;
}

void CheckPrimitives(View text, View first, View second) {
  // The last two starts are the edges: at size() an empty marker is still found, one past it
  // nothing is.
  for (const std::size_t from : {std::size_t{0}, text.size() / 3, text.size(), text.size() + 1})
    Require(velkor::FindMarker(text, first, from) == text.find(first, from),
            "FindMarker finds what find finds");

  const View between = velkor::ExtractBetween(text, first, second);
  Require(between == PlainBetween(text, first, second), "ExtractBetween follows its rules");
  // The comparison above looks at characters only; this one makes sure the view points into the
  // text itself.
  Require(IsPieceOf(between, text), "ExtractBetween gives a piece of the text");

  const auto pieces = velkor::SplitOnMarker(text, first);
  Require(pieces == PlainSplit(text, first), "SplitOnMarker follows its rules");
  for (const View piece : pieces) {
    Require(IsPieceOf(piece, text) && IsTrimmed(piece), "pieces are trimmed pieces of the text");
    // An empty marker is found in any piece, so it is left out here.
    Require(first.empty() || piece.find(first) == View::npos, "no piece holds the marker");
  }
}

void CheckShopMarkup(View page, View keyword, View marketDomain) {
  for (const View entry : velkor::CutShopEntries(page)) {
    Require(IsPieceOf(entry, page) && IsTrimmed(entry), "entries are trimmed pieces of the page");
    Require(entry.find(u"找相似店铺") == View::npos, "no entry holds the entry separator");
    const velkor::ShopRecord record = velkor::ParseShopEntry(entry, keyword, marketDomain);
    // The clamp keeps substr from throwing on a title that is too short, so that the check below
    // can name the broken invariant instead.
    const View title =
        View(record.ShopTitle).substr(std::min(record.ShopTitle.size(), keyword.size() + 1));
    Require(View(record.ShopTitle).starts_with(keyword) &&
                record.ShopTitle.size() > keyword.size() &&
                record.ShopTitle[keyword.size()] == u':',
            "the title follows the keyword and a colon");
    // An empty field passes, since find gives 0 for it. The title is tested without its keyword
    // and colon because those do not come from the entry.
    for (const View field : {title, View(record.WangwangId), View(record.Sales),
                             View(record.MainBusiness), View(record.ShopUrl), View(record.Address)})
      Require(IsTrimmed(field) && entry.find(field) != View::npos,
              "every field is trimmed text of the entry");
    Require(record.RowNumber.empty() && record.Contact.empty(), "only the entry's fields are set");
  }
  const std::u16string contact = velkor::ParseContact(page);
  Require(IsTrimmed(contact) && page.find(contact) != View::npos,
          "the contact is trimmed text of the page");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2)
    return 0;
  // A length byte of 100 asks for 100 % 48 = 4 units, and one of 48 for an empty marker.
  const std::size_t firstLength = data[0] % kLongestMarker;
  const std::size_t secondLength = data[1] % kLongestMarker;
  const std::u16string units = velkor::fuzz::Utf16Input(data + 2, size - 2);
  const View input = units;
  // substr clamps to the units there are, and the offsets below use the sizes really taken, so
  // they stay within the input. Lengths of 5 and 5 with 7 units give markers of 5 and 2 units and
  // an empty text.
  const View first = input.substr(0, firstLength);
  const View second = input.substr(first.size(), secondLength);
  const View text = input.substr(first.size() + second.size());

  CheckPrimitives(text, first, second);
  // The same two markers now serve as the keyword and the market domain.
  CheckShopMarkup(text, first, second);
  return 0;
}
