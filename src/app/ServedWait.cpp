#include "app/ServedWait.h"

#include <algorithm>
#include <thread>

#include "platform/AsciiText.h"

namespace velkor {

namespace {

// As often as the fetcher serves the messages while it waits for data.
constexpr std::chrono::milliseconds kServeInterval{250};

}  // namespace

bool ServedWait(std::chrono::milliseconds duration, const std::function<void()>& serve,
                const std::function<bool()>& stopped) {
  const auto end = std::chrono::steady_clock::now() + duration;
  for (;;) {
    serve();
    if (stopped())
      return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end)
      return true;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(end - now, kServeInterval));
  }
}

std::u16string SecondsText(std::chrono::milliseconds wait) {
  std::u16string text = DecimalText(wait.count() / 1000);
  if (const auto thousandths = wait.count() % 1000; thousandths != 0) {
    std::u16string decimals = DecimalText(thousandths + 1000).substr(1);
    while (decimals.back() == u'0')
      decimals.pop_back();
    text.append(u".").append(decimals);
  }
  return text;
}

}  // namespace velkor
