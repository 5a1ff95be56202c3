#pragma once

#include <chrono>
#include <string>

#include "harvest/ContactPriority.h"
#include "harvest/ResultList.h"

namespace velkor {

// What the harvest needs of the window. The texts are read from the controls at
// the moment of the call, so a change made during a run shows at once.
class HarvestWindow {
 public:
  virtual ~HarvestWindow() = default;

  virtual std::u16string KeywordListText() const = 0;
  virtual std::u16string PageCountText() const = 0;
  virtual std::u16string ShopTypeText() const = 0;
  virtual std::u16string RegionText() const = 0;
  virtual std::u16string RatingThresholdText() const = 0;
  virtual ContactPriority CurrentContactPriority() const = 0;

  virtual void WriteStatusLine(const std::u16string& text) = 0;
  // A plain information box; returns when the user has closed it.
  virtual void ShowInformation(const std::u16string& text) = 0;

  virtual ResultList& Results() = 0;
  // Scrolls the list so that its last row shows; may throw a Failure.
  virtual void MakeLastRowVisible() = 0;

  // Blocks the thread without serving the window's messages.
  virtual void Pause(std::chrono::milliseconds duration) = 0;
};

}  // namespace velkor
