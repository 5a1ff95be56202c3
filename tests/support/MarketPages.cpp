/*
 * Builds HTML pages of a shop search, and of single shops, together with the values that a parser
 * should read back. GenerateResultsPage first makes the shops and then writes the page from the
 * same Random, while ResultsPageOf writes given shops with a fresh one. The Append functions add
 * their stretches of markup to one Markup in page order, much of it filler around the shop values.
 * As the draws of a page come from one sequence, adding, dropping or moving a single draw changes
 * the random values after it.
 */
#include "support/MarketPages.h"

#include <array>
#include <string_view>

#include "platform/AsciiText.h"

namespace velkor::test {

namespace {

// splitmix64: small, fast and the same everywhere, so pages do not depend on
// the standard library's generators.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  // The state moves on by a fixed step and the mixing works on a copy, so small seeds such as 0 or
  // 1 still give well-spread values. Unsigned overflow wraps by definition and is relied on here.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to bound - 1, so Below(5) yields 0, 1, 2, 3 or 4; bound must not be 0.
  std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }
  template <std::size_t N>
  std::u16string_view Pick(const std::array<std::u16string_view, N>& items) {
    return items[Below(N)];
  }

 private:
  std::uint64_t state_;
};

// Twelve stems and eight endings make 96 plain names, so titles can repeat within a page. Changing
// the size of a list alters which entries a given seed picks.
constexpr std::array<std::u16string_view, 12> kNameStems = {u"锦绣", u"云裳", u"花间", u"青木",
                                                            u"白露", u"晨光", u"暖阳", u"星河",
                                                            u"清风", u"山海", u"小鹿", u"橘子"};
constexpr std::array<std::u16string_view, 8> kNameEndings = {
    u"旗舰店", u"专营店", u"小铺", u"精品店", u"工作室", u"服饰", u"家居馆", u"母婴店"};
constexpr std::array<std::u16string_view, 10> kBusinesses = {
    u"女装",     u"男装",   u"童装", u"零食", u"家居用品",
    u"数码配件", u"化妆品", u"鞋靴", u"箱包", u"茶叶"};
constexpr std::array<std::u16string_view, 8> kPlaces = {u"浙江 杭州", u"广东 广州", u"上海",
                                                        u"江苏 苏州", u"福建 泉州", u"北京",
                                                        u"四川 成都", u"湖北 武汉"};
constexpr std::array<std::u16string_view, 20> kGoodsWords = {
    u"新款", u"韩版", u"宽松", u"显瘦", u"纯棉", u"百搭",   u"春秋", u"加厚", u"包邮", u"正品",
    u"特价", u"休闲", u"时尚", u"气质", u"长袖", u"连衣裙", u"外套", u"毛衣", u"衬衫", u"牛仔裤"};
// What markup puts around a value: the values are read back without it.
constexpr std::array<std::u16string_view, 5> kPaddings = {u"", u" ", u"\n\t\t\t\t", u"\r\n      ",
                                                          u"  \t"};
// Sets the bulk of a shop entry and is also written as the goods count in its card script.
constexpr int kGoodsPerShop = 16;

// Appends text and numbers; keeps the generator's markup readable.
class Markup {
 public:
  // Appends text as it is; whatever needs escaping must be escaped by the caller.
  Markup& operator<<(std::u16string_view text) {
    text_.append(text);
    return *this;
  }
  // Other integer types convert to std::int64_t here, so an unsigned 64-bit value has to stay
  // below 2^63 to keep its sign.
  Markup& operator<<(std::int64_t number) {
    text_ += DecimalText(number);
    return *this;
  }
  std::u16string Take() { return std::move(text_); }

 private:
  std::u16string text_;
};

// Reads the input unit by unit, so an ampersand it has written is not escaped again: a&b becomes
// a&amp;b. The apostrophe stays, since the keyword goes only between double quotes or into element
// text.
std::u16string EscapeAttribute(std::u16string_view text) {
  std::u16string escaped;
  for (const char16_t unit : text) {
    switch (unit) {
      case u'&':
        escaped += u"&amp;";
        break;
      case u'"':
        escaped += u"&quot;";
        break;
      case u'<':
        escaped += u"&lt;";
        break;
      default:
        escaped += unit;
    }
  }
  return escaped;
}

bool HasContact(ContactChoice choice, int index) {
  switch (choice) {
    case ContactChoice::EveryShop:
      return true;
    case ContactChoice::NoShop:
      return false;
    case ContactChoice::EveryOtherShop:
      // Shops 0, 2 and 4 have a contact; 1, 3 and 5 have none.
      return index % 2 == 0;
  }
  return false;
}

// Draws the values of one shop. The position decides the special names, so they turn up in any
// page that is long enough: index 3 gets an entity, index 4 a trailing ideographic space and index
// 31 both. Values are stored as the markup writes them but without the padding.
GeneratedShop MakeShop(const MarketPageOptions& options, int index, Random& random) {
  GeneratedShop shop;
  // Eight digits: 10000000 to 99999999.
  shop.Id = 10000000 + random.Below(90000000);
  std::u16string name(random.Pick(kNameStems));
  if (index % 7 == 3) {
    // Entities stay as the page writes them.
    name += u"&amp;";
    name += random.Pick(kNameStems);
  }
  name += random.Pick(kNameEndings);
  if (index % 9 == 4) {
    // An ideographic space is no blank: it stays.
    name += u"\u3000";
  }
  shop.Title = name;
  // Every third shop has an id unlike its title; the others repeat the finished name, so this
  // comes after the name is complete. Index 3 gets tb_ and a number, index 10 the name with its
  // entity.
  shop.WangwangId = index % 3 == 0 ? u"tb_" + DecimalText(random.Below(1000000)) : name;
  shop.Sales = DecimalText(random.Below(5) == 0 ? 0 : random.Below(200000));
  shop.MainBusiness = random.Pick(kBusinesses);
  // Neither branch draws from random, so setting ShopUrl leaves the shop's other values unchanged.
  shop.ShopUrl = options.ShopUrl ? options.ShopUrl(shop.Id)
                                 : u"shop" + DecimalText(shop.Id) + u"." + options.MarketDomain;
  shop.Address = random.Pick(kPlaces);
  // A shop without a contact skips these draws, so another choice of Contacts also changes the
  // shops that follow.
  if (HasContact(options.Contacts, index)) {
    // Eleven digits: 1, then 30 to 89, then an eight-digit number.
    shop.Contact =
        u"1" + DecimalText(30 + random.Below(60)) + DecimalText(10000000 + random.Below(89999999));
  }
  return shop;
}

std::u16string GoodsTitle(Random& random) {
  std::u16string title;
  for (int word = 0; word < 6; ++word) {
    title += random.Pick(kGoodsWords);
  }
  return title;
}

// Filler that grows with the number of rules. The doubled backslashes leave single ones in the
// page, where CSS reads them as character escapes.
void AppendStyles(Markup& page, int rules) {
  page << u"<style type=\"text/css\">\n";
  for (int rule = 0; rule < rules; ++rule) {
    page << u".list-item .list-info .shop-info-list span.c" << static_cast<std::int64_t>(rule)
         << u" { margin: 0 4px 0 0; color: #6c6c6c; font: 12px/1.5 tahoma, arial, "
            u"\"Hiragino Sans GB\", \"\\5b8b\\4f53\", sans-serif; }\n";
  }
  page << u"</style>\n";
}

// The charset is only declared here: the page is built as UTF-16, and whoever turns it into bytes
// has to encode it to match.
void AppendHead(Markup& page, const MarketPageOptions& options) {
  const std::u16string keyword = EscapeAttribute(options.Keyword);
  page << u"<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"" << options.Charset << u"\">\n"
       << u"<title>" << keyword << u" - 店铺搜索 - 淘宝网</title>\n"
       << u"<meta name=\"keywords\" content=\"" << keyword << u",店铺,淘宝\">\n"
       << u"<link rel=\"stylesheet\" href=\"//g.alicdn.com/tb/shopsearch/1.3.8/index.css\">\n";
  AppendStyles(page, 40);
  // The script names J_ShopList and list-img before the real list begins, so a search through the
  // raw text meets them too early.
  page << u"<script>\nwindow.g_config = {\n  appId: 13,\n  assetsHost: \"//g.alicdn.com\",\n"
       << u"  toolbar: false,\n  texts: { similar: \"找相似店铺\", empty: \"没有找到相关的店铺\" "
          u"},\n"
       << u"  listRoot: \"#J_ShopList\",\n  domain: \"" << options.MarketDomain << u"\"\n};\n"
       << u"(function (d) {\n  var list = d.getElementById(\"J_ShopList\");\n"
       << u"  if (list && list.className.indexOf(\"list-img\") < 0) { list.setAttribute("
       << u"\"data-ready\", \"1\"); }\n})(document);\n</script>\n</head>\n";
}

// Leaves the page and main elements open; AppendBottomOfBody closes them after the list.
void AppendTopOfBody(Markup& page, const MarketPageOptions& options, Random& random) {
  const std::u16string keyword = EscapeAttribute(options.Keyword);
  page
      << u"<body class=\"page-shopsearch\">\n<div id=\"page\">\n<div id=\"site-nav\" "
      << u"role=\"navigation\">\n  <div class=\"site-nav-bd\">\n    <ul class=\"site-nav-bd-l\">\n";
  for (int link = 0; link < 12; ++link) {
    page << u"      <li class=\"menu\"><div class=\"menu-hd\"><a href=\"//www."
         << options.MarketDomain << u"/market/" << random.Pick(kBusinesses) << u".php\" "
         << u"target=\"_top\">" << random.Pick(kBusinesses) << u"</a></div></li>\n";
  }
  page << u"    </ul>\n  </div>\n</div>\n<div id=\"header\">\n  <div class=\"search\">\n"
       << u"    <form action=\"//shopsearch." << options.MarketDomain << u"/search\" "
       << u"name=\"search\" id=\"J_SearchForm\">\n      <input name=\"q\" value=\"" << keyword
       << u"\" autocomplete=\"off\">\n      <input type=\"hidden\" name=\"app\" "
       << u"value=\"shopsearch\">\n      <button type=\"submit\">搜 索</button>\n    </form>\n"
       << u"  </div>\n</div>\n<div id=\"main\">\n  <div class=\"filter\" id=\"J_Filter\">\n";
  // The bound has to match the size of kPlaces, which is walked in order here rather than drawn
  // from.
  for (int place = 0; place < 8; ++place) {
    page << u"    <a class=\"filter-item\" href=\"?q=" << keyword << u"&amp;loc="
         << kPlaces[static_cast<std::size_t>(place)] << u"\">"
         << kPlaces[static_cast<std::size_t>(place)] << u"</a>\n";
  }
  page << u"  </div>\n";
}

// The goods carry links, title attributes and images of their own inside the shop's entry, so a
// parser has to tell the shop's link by more than its tag.
void AppendGoods(Markup& page, const MarketPageOptions& options, const GeneratedShop& shop,
                 Random& random) {
  page << u"    <li class=\"list-goods\">\n      <div class=\"goods-wrap\">\n"
       << u"      <ul class=\"goods-list clearfix\">\n";
  for (int goods = 0; goods < kGoodsPerShop; ++goods) {
    const std::u16string title = GoodsTitle(random);
    const std::u16string item = DecimalText(500000000000ULL + random.Below(100000000));
    const std::u16string link = u"//item." + options.MarketDomain + u"/item.htm?id=" + item;
    // The shift in the image name halves the 64-bit draw so that it fits the signed overload of
    // Markup. Addition binds tighter than <<, so a price runs from 10.10 to 909.99.
    page << u"        <li class=\"goods-item\" data-id=\"" << item << u"\">\n"
         << u"          <div class=\"goods-img\"><a trace=\"auction\" href=\"" << link
         << u"\" target=\"_blank\" title=\"" << title << u"\"><img class=\"J_LazyImage\" "
         << u"data-ks-lazyload=\"//img.alicdn.com/bao/uploaded/i" << random.Below(5) << u"/"
         << shop.Id << u"/TB2" << (random.Next() >> 1) << u"_!!" << shop.Id
         << u".jpg_160x160.jpg\" " << u"src=\"//g.alicdn.com/s.gif\" alt=\"" << title
         << u"\"></a></div>\n"
         << u"          <div class=\"goods-price\"><span class=\"price\">&yen;<em>"
         << random.Below(900) + 10 << u"." << random.Below(90) + 10 << u"</em></span>"
         << u"<span class=\"goods-sale\">月销 <em>" << random.Below(3000) << u"</em> 笔</span>"
         << u"</div>\n          <p class=\"goods-title\"><a href=\"" << link
         << u"\" target=\"_blank\">" << title << u"</a></p>\n        </li>\n";
  }
  page << u"      </ul>\n      </div>\n    </li>\n";
}

void AppendRatings(Markup& page, Random& random) {
  static constexpr std::array<std::u16string_view, 3> kAspects = {u"描述相符", u"服务态度",
                                                                  u"物流服务"};
  // The attribute holds JSON with double quotes and so stands in single quotes itself.
  page << u"    <li class=\"list-dsr\">\n      <div class=\"descr J_descr\" data-dsr='{\"srn\":\"4."
       << random.Below(10) << u"\",\"mg\":\"" << random.Below(100) << u"\"}'>\n"
       << u"        <div class=\"descr-title\">店铺动态评分</div>\n        <ul "
          u"class=\"descr-list\">\n";
  for (const std::u16string_view aspect : kAspects) {
    page << u"          <li>" << aspect << u"<span class=\"descr-score higher\">4."
         << random.Below(10) << u"</span><span class=\"descr-hint\">高于同行<em>"
         << random.Below(50) << u".00%</em></span></li>\n";
  }
  page << u"        </ul>\n      </div>\n    </li>\n";
}

void AppendShopEntry(Markup& page, const MarketPageOptions& options, const GeneratedShop& shop,
                     int index, Random& random) {
  // Built from Id and not from ShopUrl, so it stays on the market domain even when the shop's own
  // address is elsewhere or empty.
  const std::u16string sellerLink = u"//shop" + DecimalText(shop.Id) + u"." + options.MarketDomain;
  page << u"  <li class=\"list-item\" data-shopid=\"" << shop.Id << u"\">\n"
       << u"  <ul class=\"clearfix\">\n    <li class=\"list-info icon-5zhe\">\n";
  // Without an address the image link is left out along with its three draws, so the filler after
  // it differs as well. The heading's link below is still written, with nothing after the slashes.
  if (!shop.ShopUrl.empty()) {
    page << u"      <a trace=\"shop\" trace-index=\"" << static_cast<std::int64_t>(index)
         << u"\" trace-shopid=\"" << shop.Id << u"\" class=\"list-img\" title=\""
         << random.Pick(kPaddings) << shop.Title << random.Pick(kPaddings) << u"\" href=\"//"
         << shop.ShopUrl << u"\" target=\"_blank\">\n        <img class=\"J_LazyImage\" "
         << u"data-ks-lazyload=\"//img.alicdn.com/shop-logo/" << (random.Next() >> 1)
         << u".jpg_80x80.jpg\" src=\"//g.alicdn.com/s.gif\" alt=\"" << shop.Title
         << u"\">\n      </a>\n";
  }
  // A nested element follows the seller's name inside the link, and its data-nick repeats the name
  // without padding. Padding is drawn anew for each side of a value, so the two sides can differ.
  page << u"      <h4><a trace=\"shop\" class=\"shop-name J_shop_name\" href=\"//" << shop.ShopUrl
       << u"\" target=\"_blank\">" << shop.Title << u"</a></h4>\n"
       << u"      <p class=\"shop-info\">\n        <span class=\"shop-info-list\">"
       << u"<span>卖家:</span><a class=\"shop-seller\" trace=\"shop\" href=\"" << sellerLink
       << u"\">" << random.Pick(kPaddings) << shop.WangwangId << random.Pick(kPaddings)
       << u"<span class=\"J_WangWang\" data-nick=\"" << shop.WangwangId << u"\" "
       << u"data-display=\"inline\" data-icon=\"small\"></span></a></span>\n"
       << u"        <span class=\"shop-address\">" << random.Pick(kPaddings) << shop.Address
       << random.Pick(kPaddings) << u"</span>\n      </p>\n"
       << u"      <p class=\"main-cat\"><label>主营:</label><a trace=\"shop\" href=\"//s."
       << options.MarketDomain << u"/search?q=" << shop.MainBusiness << u"&amp;app=shopsearch\" "
       << u"target=\"_blank\">" << random.Pick(kPaddings) << shop.MainBusiness
       << random.Pick(kPaddings) << u"</a></p>\n"
       << u"      <p class=\"shop-data\"><span class=\"info-sale\">销量<em>"
       << random.Pick(kPaddings) << shop.Sales << random.Pick(kPaddings) << u"</em></span>"
       << u"<span class=\"info-sum\">共<em>" << random.Below(2000) << u"</em>件宝贝</span>"
       << u"<span class=\"info-score\">好评率:<em>9" << random.Below(10) << u"." << random.Below(10)
       << u"%</em></span></p>\n    </li>\n";
  AppendRatings(page, random);
  AppendGoods(page, options, shop, random);
  // The card script repeats the id and title where an HTML parser sees plain text and not
  // elements.
  page << u"    <li class=\"list-similar\"><a class=\"similar-shop\" trace=\"similarshop\" "
       << u"href=\"//shopsearch." << options.MarketDomain << u"/search?app=shopsearch&amp;"
       << u"similar_uid=" << shop.Id << u"\" target=\"_blank\">找相似店铺</a></li>\n  </ul>\n"
       << u"  <script type=\"text/template\" class=\"J_ShopCard\">{\"uid\":" << shop.Id
       << u",\"title\":\"" << shop.Title << u"\",\"goods\":"
       << static_cast<std::int64_t>(kGoodsPerShop) << u",\"tags\":[\"" << random.Pick(kBusinesses)
       << u"\",\"" << random.Pick(kBusinesses) << u"\"]}</script>\n  </li>\n";
}

void AppendBottomOfBody(Markup& page, const MarketPageOptions& options, Random& random) {
  page << u"<div class=\"tb-supplement tb-supplement-suggset\" bx-name=\"supplement-suggest\" "
       << u"bx-path=\"components/bsrp/_supplement-suggest_/\">\n  <div class=\"suggest\">"
       << u"<span>您是不是想找:</span>\n";
  for (int suggestion = 0; suggestion < 10; ++suggestion) {
    // Kept in a variable because the address and the label need the same word.
    const std::u16string_view word = random.Pick(kGoodsWords);
    page << u"    <a href=\"//shopsearch." << options.MarketDomain << u"/search?q=" << word
         << u"\">" << word << random.Pick(kBusinesses) << u"</a>\n";
  }
  page << u"  </div>\n</div>\n</div>\n<div id=\"footer\"><p>&copy; 2003-2014 "
       << options.MarketDomain << u" 版权所有</p></div>\n</div>\n<script>\n";
  for (int line = 0; line < 60; ++line) {
    page << u"KISSY.add(\"shopsearch/mods/m" << static_cast<std::int64_t>(line)
         << u"\", function (S, Node) { var $ = Node.all; return { init: function () { "
            u"$(\"#J_ShopList .list-item\").each(function (n) { n.addClass(\"ready\"); }); } "
            u"}; }, { requires: [\"node\"] });\n";
  }
  page << u"</script>\n</body>\n</html>\n";
}

// The order of the calls is the order of the page and also of the draws. AppendHead takes no
// Random, so changes to its filler leave the shops' padding as it was.
std::u16string ResultsPageWith(const std::vector<GeneratedShop>& shops,
                               const MarketPageOptions& options, Random& random) {
  Markup page;
  AppendHead(page, options);
  AppendTopOfBody(page, options, random);
  page << u"  <div id=\"J_ShopList\" bx-name=\"shoplist\" bx-path=\"components/shoplist/\">\n"
       << u"  <ul class=\"list\">\n";
  for (std::size_t index = 0; index < shops.size(); ++index) {
    AppendShopEntry(page, options, shops[index], static_cast<int>(index), random);
  }
  page << u"  </ul>\n  <div class=\"pager\" id=\"J_Pager\"><a class=\"prev\">上一页</a>"
       << u"<a class=\"next\">下一页</a></div>\n  </div>\n";
  AppendBottomOfBody(page, options, random);
  return page.Take();
}

}  // namespace

GeneratedResultsPage GenerateResultsPage(const MarketPageOptions& options) {
  Random random(options.Seed);
  GeneratedResultsPage result;
  // Shops are made one after another before any markup, so a larger ShopCount with the same seed
  // begins with the same shops. A count of 0 gives a page with an empty list.
  for (int index = 0; index < options.ShopCount; ++index) {
    result.Shops.push_back(MakeShop(options, index, random));
  }
  result.Text = ResultsPageWith(result.Shops, options, random);
  return result;
}

std::u16string ResultsPageOf(const std::vector<GeneratedShop>& shops,
                             const MarketPageOptions& options) {
  // The sequence starts afresh here, without the draws that MakeShop takes, so padding and filler
  // differ from GenerateResultsPage even for the same shops and seed.
  Random random(options.Seed);
  return ResultsPageWith(shops, options, random);
}

std::u16string GenerateShopPage(const GeneratedShop& shop, const std::u16string& charset) {
  // Seeded by the shop's number, so its page does not depend on the options or on which pages were
  // made before.
  Random random(shop.Id);
  Markup page;
  page << u"<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"" << charset << u"\">\n<title>"
       << shop.Title << u"-淘宝网</title>\n";
  AppendStyles(page, 20);
  page << u"</head>\n<body>\n<div id=\"page\">\n<div id=\"header\"><div class=\"shop-sign\">"
       << u"<h1>" << shop.Title << u"</h1></div></div>\n<div id=\"content\">\n"
       << u"<div class=\"col-sub\">\n<div class=\"box shop-info-box\">\n"
       << u"  <h4>店铺信息</h4>\n  <ul><li>掌柜: " << shop.WangwangId << u"</li><li>所在地: "
       << shop.Address << u"</li></ul>\n</div>\n";
  // A contact stands first and another number follows, so a reader has to take the first item.
  // Without one, an even Id gives a block whose first item is a blank and an odd Id gives no
  // block: 10000002 has one, 10000003 does not.
  if (!shop.Contact.empty()) {
    page << u"<div class=\"box contact-box\">\n  <h4>联系方式</h4>\n  <ul class=\"contact-list\">"
         << u"\n    <li>" << random.Pick(kPaddings) << shop.Contact << random.Pick(kPaddings)
         << u"</li>\n    <li>QQ：" << random.Below(900000000) + 100000000
         << u"</li>\n  </ul>\n</div>\n";
  } else if (shop.Id % 2 == 0) {
    page << u"<div class=\"box contact-box\">\n  <h4>联系方式</h4>\n  <ul class=\"contact-list\">"
         << u"\n    <li> </li>\n    <li>旺旺：" << shop.WangwangId << u"</li>\n  </ul>\n</div>\n";
  }
  page << u"</div>\n<div class=\"col-main\">\n<ul class=\"shop-goods\">\n";
  // The draw is reduced before the cast, so the item number has at most twelve digits and is not
  // negative.
  for (int goods = 0; goods < 24; ++goods) {
    page << u"  <li><a href=\"//item.taobao.com/item.htm?id="
         << static_cast<std::int64_t>(random.Next() % 1000000000000ULL) << u"\" target=\"_blank\">"
         << GoodsTitle(random) << u"</a><em>&yen;" << random.Below(900) + 10 << u".00</em></li>\n";
  }
  page << u"</ul>\n</div>\n</div>\n</div>\n</body>\n</html>\n";
  return page.Take();
}

}  // namespace velkor::test
