#pragma once

#include <chrono>
#include <string>

#include "harvest/LiveSettings.h"
#include "harvest/ResultList.h"

namespace velkor {

// What the harvest needs of the window while it runs; what it searches comes
// with Start (SearchSettings).
class HarvestWindow : public LiveSettings {
 public:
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
