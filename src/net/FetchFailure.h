#pragma once

#include <optional>
#include <string>

#include "net/HttpHeaders.h"
#include "platform/Failure.h"

namespace velkor {

// Whether the same request may well succeed a little later: a refused or
// reset connection, a name server that asks to try again, no data for the
// read time-out's span. A failing status says so by its code instead.
enum class Transience { Lasting, Passing };

// What PageFetcher::Get raises. A failure caused by a response's status also
// carries the status code, the response's headers and its body decoded like a page.
class FetchFailure : public Failure {
 public:
  explicit FetchFailure(std::u16string message, Transience transience = Transience::Lasting)
      : Failure(std::move(message)), transience_(transience) {}
  FetchFailure(std::u16string statusLine, std::optional<int> statusCode, HttpHeaders headers,
               std::u16string errorBody)
      : Failure(std::move(statusLine)),
        statusCode_(statusCode),
        headers_(std::move(headers)),
        errorBody_(std::move(errorBody)) {}

  // Set for a failure caused by a response's status, when its status line holds a number.
  std::optional<int> StatusCode() const { return statusCode_; }
  // The headers of the failing response; none for a failure without one.
  const HttpHeaders& Headers() const { return headers_; }
  const std::u16string& ErrorBody() const { return errorBody_; }
  Transience FailureTransience() const { return transience_; }

 private:
  Transience transience_ = Transience::Lasting;
  std::optional<int> statusCode_;
  HttpHeaders headers_;
  std::u16string errorBody_;
};

}  // namespace velkor
