#pragma once

#include <exception>
#include <string>

namespace velkor {

// Every failure of the program is an exception carrying its message as UTF-16;
// the window shows Message() and nothing else.
class Failure : public std::exception {
 public:
  explicit Failure(std::u16string message);

  const std::u16string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  std::u16string message_;
  std::string utf8_;
};

}  // namespace velkor
