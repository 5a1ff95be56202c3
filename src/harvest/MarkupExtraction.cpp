/*
 * Cuts text by literal markers, without parsing any markup. Both functions locate markers with
 * FindMarker and return trimmed views, so the caller's text must outlive the results.
 */
#include "harvest/MarkupExtraction.h"

#include "harvest/MarkerSearch.h"
#include "platform/AsciiText.h"

namespace velkor {

std::u16string_view ExtractBetween(std::u16string_view text, std::u16string_view start,
                                   std::u16string_view end) {
  const std::size_t startAt = FindMarker(text, start);
  if (startAt == std::u16string_view::npos) {
    return {};
  }
  const std::size_t valueAt = startAt + start.size();
  // Searching from valueAt keeps an end marker from matching inside the start marker, as when
  // title=" is closed by a plain quote.
  const std::size_t endAt = FindMarker(text, end, valueAt);
  if (endAt == std::u16string_view::npos) {
    return {};
  }
  return TrimAtOrBelowSpace(text.substr(valueAt, endAt - valueAt));
}

std::vector<std::u16string_view> SplitOnMarker(std::u16string_view text,
                                               std::u16string_view marker) {
  const std::u16string_view trimmed = TrimAtOrBelowSpace(text);
  std::vector<std::u16string_view> pieces;
  if (trimmed.empty()) {
    return pieces;
  }
  std::size_t pieceAt = 0;
  // FindMarker reports an empty marker right at its start position, so without this check the loop
  // would never advance.
  if (!marker.empty()) {
    for (std::size_t markerAt = FindMarker(trimmed, marker); markerAt != std::u16string_view::npos;
         markerAt = FindMarker(trimmed, marker, pieceAt)) {
      // Adjacent markers leave nothing between them: "a##b" cut at "#" gives "a" and "b".
      if (markerAt > pieceAt) {
        pieces.push_back(TrimAtOrBelowSpace(trimmed.substr(pieceAt, markerAt - pieceAt)));
      }
      pieceAt = markerAt + marker.size();
    }
  }
  if (pieceAt < trimmed.size()) {
    pieces.push_back(TrimAtOrBelowSpace(trimmed.substr(pieceAt)));
  }
  return pieces;
}

}  // namespace velkor
