#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace velkor {

// Waits for duration on the calling thread, calling serve at least every
// quarter of a second, and ends as soon as stopped() says so; whether it
// waited to the end. A failure that serve raises leaves the wait.
bool ServedWait(std::chrono::milliseconds duration, const std::function<void()>& serve,
                const std::function<bool()>& stopped);

// A wait in seconds as the programs show it: "15", "0.25".
std::u16string SecondsText(std::chrono::milliseconds wait);

}  // namespace velkor
