// Decoding a 3 MB GBK page and a 3 MB UTF-8 page: DecodeBody beside glibc's iconv on the same
// bytes. Both keep their converter open between pages and give a fresh UTF-16 text per page.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "net/DecodeBody.h"
#include "platform/Utf.h"
#include "support/MarketPages.h"

namespace {

// A results page of 200 shops: about 3 MB.
std::string ResultsPageUtf8(std::u16string charset) {
  velkor::test::MarketPageOptions options;
  options.ShopCount = 200;
  options.Charset = std::move(charset);
  return velkor::ToUtf8(velkor::test::GenerateResultsPage(options).Text);
}

// Owns one iconv descriptor from construction to destruction. Copying is deleted because two
// owners would close the same descriptor twice.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    // iconv_open signals failure with -1 cast to iconv_t, not with null. Throwing here leaves the
    // object unconstructed, so the destructor never passes that value to iconv_close.
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert from ") + from);
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Into a buffer of `capacity` bytes; returns the bytes written.
  std::string Convert(std::string_view bytes, std::size_t capacity) const {
    // A call without input puts the descriptor back in its initial state, so nothing left from the
    // previous page affects this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(capacity, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* target = out.data();
    std::size_t outLeft = out.size();
    // iconv advances both pointers and counts both remainders down. It returns -1 for invalid or
    // cut-off input and also for a full buffer, so too small a capacity throws instead of giving a
    // shortened text.
    if (iconv(cd_, &in, &inLeft, &target, &outLeft) == static_cast<std::size_t>(-1))
      throw std::runtime_error("iconv failed on the page");
    out.resize(out.size() - outLeft);
    return out;
  }

 private:
  iconv_t cd_;
};

const std::string& GbkPage() {
  static const std::string page = [] {
    const std::string utf8 = ResultsPageUtf8(u"gbk");
    // The UTF-8 length is room enough: ASCII takes one byte in both encodings, and a two-byte GBK
    // character takes at least two in UTF-8.
    return Iconv("GBK", "UTF-8").Convert(utf8, utf8.size());
  }();
  return page;
}

const std::string& Utf8Page() {
  static const std::string page = ResultsPageUtf8(u"utf-8");
  return page;
}

void DecodeWithDecodeBody(benchmark::State& state, const std::string& page) {
  for (auto _ : state) {
    // The content type names no charset, whereas the iconv side is told its charset outright.
    std::u16string text = velkor::DecodeBody(u"text/html", page);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void DecodeWithIconv(benchmark::State& state, const std::string& page, const char* charset) {
  const Iconv converter("UTF-16LE", charset);
  for (auto _ : state) {
    // Twice the input always suffices: an ASCII byte becomes 2 bytes, a three-byte UTF-8 character
    // 2, a four-byte one 4.
    std::string text = converter.Convert(page, page.size() * 2);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_DecodeBody_Gbk(benchmark::State& state) {
  // The page is built while the argument is evaluated, before the timed loop starts.
  DecodeWithDecodeBody(state, GbkPage());
}
void BM_Iconv_Gbk(benchmark::State& state) {
  DecodeWithIconv(state, GbkPage(), "GBK");
}
void BM_DecodeBody_Utf8(benchmark::State& state) {
  DecodeWithDecodeBody(state, Utf8Page());
}
void BM_Iconv_Utf8(benchmark::State& state) {
  DecodeWithIconv(state, Utf8Page(), "UTF-8");
}

BENCHMARK(BM_DecodeBody_Gbk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Iconv_Gbk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBody_Utf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Iconv_Utf8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
