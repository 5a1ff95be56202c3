#include "harvest/HarvestRun.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harvest/KeywordList.h"
#include "harvest/PassingFailure.h"
#include "harvest/SearchFilters.h"
#include "harvest/SearchUrl.h"
#include "harvest/ShopMarkup.h"
#include "output/SaveTextFile.h"
#include "platform/AsciiText.h"
#include "platform/Failure.h"
#include "platform/MessageOf.h"
#include "platform/ScopedFlag.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

constexpr char16_t kUserAgent[] =
    u"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
constexpr std::chrono::milliseconds kPauseAfterEntry{200};
constexpr char16_t kPageDump[] = u"店铺.html";
// A run handles the first entries of a results page, in page order, and no
// more; the plan and the observers are told the number, never this.
constexpr int kEntriesHandledPerPage = 20;

// Shop links in a results page leave out the scheme ("//..."). As in a browser,
// they take the scheme of the page that listed them, so that a results page
// that came over TLS sends no shop page in the clear.
std::u16string ShopSchemeOf(std::u16string_view resultsPageUrl) {
  constexpr std::u16string_view kTls = u"https://";
  return EqualsIgnoringAsciiCase(resultsPageUrl.substr(0, kTls.size()), kTls) ? u"https://"
                                                                              : u"http://";
}

}  // namespace

HarvestRun::HarvestRun(HarvestWindow& window, PageSource& pages, std::u16string marketDomain)
    : window_(window), pages_(pages), marketDomain_(std::move(marketDomain)) {}

void HarvestRun::Start(const SearchSettings& settings) {
  // processEvents() during a fetch delivers Start clicks to this handler too;
  // a second run would start a second fetch on the one fetcher.
  if (inProgress_) {
    return;
  }
  const ScopedFlag inProgress(inProgress_);
  window_.Results().Clear();
  nextRowIndex_ = plan_->FirstRowIndex();
  unavailableShops_.clear();
  searchRunning_ = true;
  RunSearches(settings);
}

void HarvestRun::RunSearches(const SearchSettings& settings) {
  const std::vector<std::u16string> keywords = SplitKeywordList(settings.KeywordListText);
  const std::u16string goodRate = GoodRateValue(settings.RatingThreshold);
  const std::u16string shopType = ShopTypeFragment(settings.ShopType);
  if (const auto refusal =
          CheckFilters(settings.ShopType, settings.Region, settings.RatingThreshold)) {
    window_.ShowInformation(*refusal);
    return;
  }
  const std::u16string loc = LocValue(settings.Region);
  plan_->BeginPass(static_cast<int>(keywords.size()), settings.PageCount);
  while (const std::optional<PagePlace> place = plan_->NextPage()) {
    const std::u16string& keyword = keywords.at(static_cast<std::size_t>(place->KeywordIndex));
    GetPageInfo(
        BuildSearchUrl(keyword, shopType, loc, goodRate, place->PageIndex, settings.SearchEndpoint),
        keyword, place->PageIndex, *place);
  }
  window_.WriteStatusLine(u"任务完成");
  window_.ShowInformation(u"任务完成。");
}

template <typename Call>
void HarvestRun::Tell(const Call& call) {
  for (HarvestObserver* observer : observers_) {
    call(*observer);
  }
}

void HarvestRun::GetPageInfo(const std::u16string& sUrl, const std::u16string& sType,
                             int iPageIndex, const PagePlace& place) {
  Tell([&](HarvestObserver& o) { o.PageBegun(place, sUrl); });
  pages_.SetUserAgent(kUserAgent);
  const FetchedPage page = pages_.Get(sUrl);
  const std::u16string shopScheme = ShopSchemeOf(page.FinalUrl);
  const std::vector<std::u16string_view> entries = CutShopEntries(page.Text);
  const int entriesToHandle = std::min(static_cast<int>(entries.size()), kEntriesHandledPerPage);
  plan_->PageFetched(place);
  Tell([&](HarvestObserver& o) { o.PageCut(place, entriesToHandle); });
  bool entryLeft = false;
  bool finishedByEntry = false;
  for (int entryNumber = 1; entryNumber <= entriesToHandle; ++entryNumber) {
    if (!searchRunning_) {
      return;
    }
    const EntryPlace at{place, entryNumber};
    if (plan_->HandledBefore(at)) {
      continue;
    }
    HandledEntry handled{at, {}, std::nullopt};
    ShopOutcome shop;
    // A broken entry costs only itself, its pause included: the run goes on
    // with the next one. A programming error is no such failure and reaches
    // the window.
    bool pauses = true;
    const auto guarded = [&pauses](const auto& work) {
      try {
        work();
      } catch (const Failure&) {
        pauses = false;
      }
    };
    std::optional<ShopRecord> record;
    guarded([&] {
      record =
          ReadEntry(entries[static_cast<std::size_t>(entryNumber - 1)], sType, iPageIndex, handled);
    });
    // The plan's calls and the observers' are outside the guard: a plan that
    // cannot keep the entry, or an observer that fails, ends the run.
    if (record && WantsShopPage(*record, shop) && plan_->TakesShop(at, record->ShopUrl)) {
      guarded([&] { HandleShop(std::move(*record), handled, shopScheme, shop); });
    }
    if (shop.Unavailable) {
      Tell([&](HarvestObserver& o) { o.ShopUnavailable(handled); });
    }
    if (shop.Left) {
      entryLeft = true;
      plan_->LeaveEntry(handled);
      Tell([&](HarvestObserver& o) { o.EntryLeft(handled); });
    } else {
      finishedByEntry = entryNumber == entriesToHandle && !entryLeft;
      plan_->RecordEntry(handled, finishedByEntry);
      Tell([&](HarvestObserver& o) { o.EntryHandled(handled); });
    }
    if (pauses) {
      window_.Pause(kPauseAfterEntry);
    }
  }
  if (entryLeft || entriesToHandle == 0) {
    plan_->HoldBackPage(place);
  } else if (!finishedByEntry) {
    plan_->FinishPage(place);
  }
  if (entryLeft) {
    Tell([&](HarvestObserver& o) { o.PageHeldBack(place); });
  } else {
    Tell([&](HarvestObserver& o) { o.PageFinished(place); });
  }
}

ShopRecord HarvestRun::ReadEntry(std::u16string_view entry, const std::u16string& sType,
                                 int iPageIndex, HandledEntry& handled) {
  ShopRecord record = ParseShopEntry(entry, sType, marketDomain_);
  handled.ShopUrl = record.ShopUrl;
  window_.WriteStatusLine(u"正在搜索第" + DecimalText(iPageIndex + 1) + u"页 第" +
                          DecimalText(handled.Place.EntryNumber) + u"个店铺 -" + record.ShopTitle +
                          u"    当前关键词:" + sType + u" 搜索设置:" + window_.ShopTypeText() +
                          u" " + window_.RegionText() + u" " + window_.RatingThresholdText());
  return record;
}

bool HarvestRun::WantsShopPage(const ShopRecord& record, ShopOutcome& outcome) const {
  if (record.ShopUrl.empty()) {
    return false;
  }
  // Its page failed before in this run: the entry waits with that one for a later run.
  if (unavailableShops_.contains(record.ShopUrl)) {
    outcome.Left = true;
    return false;
  }
  return true;
}

void HarvestRun::HandleShop(ShopRecord record, HandledEntry& handled,
                            const std::u16string& shopScheme, ShopOutcome& outcome) {
  std::optional<std::u16string> contact = ReadShopContact(shopScheme + record.ShopUrl);
  if (!contact) {
    outcome.Unavailable = true;
    outcome.Left = plan_->LeavesUnavailableShops();
    if (outcome.Left) {
      unavailableShops_.insert(record.ShopUrl);
      return;
    }
  }
  record.Contact = std::move(contact).value_or(u"");
  const bool wangwangFirst = window_.CurrentContactPriority() == ContactPriority::WangwangFirst;
  if (!(wangwangFirst ? record.WangwangId : record.Contact).empty()) {
    handled.Row = AppendRow(std::move(record), shopScheme);
  }
}

std::optional<std::u16string> HarvestRun::ReadShopContact(const std::u16string& shopAddress) {
  std::u16string page;
  try {
    page = pages_.Get(shopAddress).Text;
  } catch (const PassingFailure&) {
    return std::nullopt;
  } catch (const Failure&) {
    return u"";
  }
  try {
    SaveTextFile(page, kPageDump);
  } catch (const Failure&) {
    // The dump is only there for the user to look at; losing it must not lose
    // the contact that the page holds.
  }
  return ParseContact(page);
}

ShopRecord HarvestRun::AppendRow(ShopRecord record, const std::u16string& shopScheme) {
  record.RowNumber = DecimalText(nextRowIndex_);
  window_.Results().Append(record, shopScheme);
  try {
    window_.MakeLastRowVisible();
  } catch (const std::exception& failure) {
    window_.ShowInformation(u"异常:" + MessageOf(failure));
  }
  ++nextRowIndex_;
  return record;
}

}  // namespace velkor
