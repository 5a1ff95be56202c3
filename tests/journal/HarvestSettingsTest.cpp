#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "journal/HarvestSettings.h"

namespace velkor::test {
namespace {

SearchSettings Settings() {
  return {.KeywordListText = u"连衣裙|T恤",
          .ShopType = u"不限",
          .Region = u"所有地区",
          .RatingThreshold = u"不限",
          .PageCount = 3,
          .ContactPriority = ContactPriority::PhoneFirst,
          .SearchEndpoint = u"http://127.0.0.1:8080",
          .Unique = false};
}

TEST(HarvestSettingsTest, NamesTheFirstSettingThatDiffers) {
  const struct {
    std::function<void(SearchSettings&)> change;
    const char* said;
  } cases[] = {
      {[](SearchSettings& s) { s.KeywordListText = u"连衣裙"; },
       "its keyword list is '连衣裙|T恤', not '连衣裙'"},
      {[](SearchSettings& s) { s.PageCount = 2; }, "its --pages is 3, not 2"},
      {[](SearchSettings& s) { s.ShopType = u"皇冠店"; },
       "its --shop-type is '不限', not '皇冠店'"},
      {[](SearchSettings& s) { s.Region = u"北京"; }, "its --region is '所有地区', not '北京'"},
      {[](SearchSettings& s) { s.RatingThreshold = u"98%以上"; },
       "its --rating is '不限', not '98%以上'"},
      {[](SearchSettings& s) { s.ContactPriority = ContactPriority::WangwangFirst; },
       "its --priority is phone, not wangwang"},
      {[](SearchSettings& s) { s.SearchEndpoint = u"http://127.0.0.1:9"; },
       "its --search-endpoint is 'http://127.0.0.1:8080', not 'http://127.0.0.1:9'"},
      {[](SearchSettings& s) { s.Unique = true; }, "it keeps every row, without --unique"},
      // Both differ: the keyword list is named.
      {[](SearchSettings& s) {
         s.Unique = true;
         s.KeywordListText = u"女装";
       },
       "its keyword list is '连衣裙|T恤', not '女装'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    SearchSettings asked = Settings();
    c.change(asked);
    EXPECT_EQ(FirstDifference(Settings(), asked, EverySetting()), c.said);
    EXPECT_EQ(FirstDifference(Settings(), asked, {}), std::nullopt) << "nothing compared";
  }
}

TEST(HarvestSettingsTest, KeywordListsAgreeWhenTheySplitAlike) {
  SearchSettings asked = Settings();
  asked.KeywordListText = u" 连衣裙  \"T恤\" ";
  EXPECT_EQ(FirstDifference(Settings(), asked, EverySetting()), std::nullopt);
  asked.KeywordListText = u"T恤|连衣裙";
  EXPECT_NE(FirstDifference(Settings(), asked, EverySetting()), std::nullopt) << "order counts";
  EXPECT_EQ(FirstDifference(Settings(), asked, {HarvestSetting::PageCount}), std::nullopt);
}

// Journals made before keep their Settings table in these words, and must
// still open as the harvest they hold.
TEST(HarvestSettingsTest, TheSettingsTableKeepsEverySettingByNameAsText) {
  using Table = std::vector<std::pair<std::u16string, std::u16string>>;
  SearchSettings settings = Settings();
  settings.ContactPriority = ContactPriority::WangwangFirst;
  settings.Unique = true;
  const Table table = {{u"KeywordListText", u"连衣裙|T恤"},
                       {u"PageCount", u"3"},
                       {u"ShopType", u"不限"},
                       {u"Region", u"所有地区"},
                       {u"RatingThreshold", u"不限"},
                       {u"ContactPriority", u"wangwang"},
                       {u"SearchEndpoint", u"http://127.0.0.1:8080"},
                       {u"Unique", u"1"}};
  EXPECT_EQ(NamedValues(settings), table);

  SearchSettings read;
  for (const auto& [name, value] : table)
    TakeNamedValue(read, name, value);
  TakeNamedValue(read, u"Colour", u"red");
  EXPECT_EQ(NamedValues(read), table) << "read back, an unknown name left alone";

  SearchSettings none;
  TakeNamedValue(none, u"PageCount", u"many");
  TakeNamedValue(none, u"ContactPriority", u"qq");
  TakeNamedValue(none, u"Unique", u"yes");
  EXPECT_EQ(NamedValues(none), (Table{{u"KeywordListText", u""},
                                      {u"PageCount", u"0"},
                                      {u"ShopType", u""},
                                      {u"Region", u""},
                                      {u"RatingThreshold", u""},
                                      {u"ContactPriority", u"phone"},
                                      {u"SearchEndpoint", u""},
                                      {u"Unique", u"0"}}))
      << "a value it cannot read, or none, gives no pages, phone first and every row";
}

}  // namespace
}  // namespace velkor::test
