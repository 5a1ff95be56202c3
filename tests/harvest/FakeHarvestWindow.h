#pragma once

#include <functional>
#include <string>
#include <vector>

#include "harvest/HarvestWindow.h"
#include "harvest/ResultList.h"

namespace velkor::test {

// The window as the harvest sees it, with controls the test sets and a record
// of everything the run showed. The pause is counted, not slept.
class FakeHarvestWindow : public HarvestWindow {
 public:
  std::u16string shopType = u"不限";
  std::u16string region = u"所有地区";
  std::u16string ratingThreshold = u"不限";
  ContactPriority priority = ContactPriority::PhoneFirst;

  ResultList results;
  std::vector<std::u16string> statusLines;
  std::vector<std::u16string> boxes;
  std::vector<std::chrono::milliseconds> pauses;

  // Run inside the calls they are named after, as a user's action would.
  std::function<void(const std::u16string&)> onStatusLine;
  std::function<void()> onMakeLastRowVisible;
  std::function<void()> onPause;

  std::u16string ShopTypeText() const override { return shopType; }
  std::u16string RegionText() const override { return region; }
  std::u16string RatingThresholdText() const override { return ratingThreshold; }
  ContactPriority CurrentContactPriority() const override { return priority; }

  void WriteStatusLine(const std::u16string& text) override {
    statusLines.push_back(text);
    if (onStatusLine) {
      onStatusLine(text);
    }
  }
  void ShowInformation(const std::u16string& text) override { boxes.push_back(text); }
  ResultList& Results() override { return results; }
  void MakeLastRowVisible() override {
    if (onMakeLastRowVisible) {
      onMakeLastRowVisible();
    }
  }
  void Pause(std::chrono::milliseconds duration) override {
    pauses.push_back(duration);
    if (onPause) {
      onPause();
    }
  }
};

}  // namespace velkor::test
