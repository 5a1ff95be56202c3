#pragma once

#include <optional>
#include <string>

#include "platform/Failure.h"

namespace velkor {

// What PageFetcher::Get raises. A failure caused by a response's status also
// carries the status code and the response's body decoded like a page.
class FetchFailure : public Failure {
 public:
  explicit FetchFailure(std::u16string message) : Failure(std::move(message)) {}
  FetchFailure(std::u16string statusLine, std::optional<int> statusCode, std::u16string errorBody)
      : Failure(std::move(statusLine)), statusCode_(statusCode), errorBody_(std::move(errorBody)) {}

  // Set for a failure caused by a response's status, when its status line holds a number.
  std::optional<int> StatusCode() const { return statusCode_; }
  const std::u16string& ErrorBody() const { return errorBody_; }

 private:
  std::optional<int> statusCode_;
  std::u16string errorBody_;
};

}  // namespace velkor
