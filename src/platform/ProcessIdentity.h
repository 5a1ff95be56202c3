#pragma once

#include <cstdint>
#include <string>

namespace velkor {

// This machine's name as the system gives it; empty when it has none.
std::string MachineName();

// This process's number, unique among the machine's running processes.
std::int64_t ProcessNumber();

}  // namespace velkor
