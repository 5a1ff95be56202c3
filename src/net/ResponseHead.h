#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/HttpHeaders.h"

namespace velkor {

// The longest status, header or chunk-size line a response may carry, without its line end.
inline constexpr size_t kMaxLineLength = 16384;

// One response head: the status line and header lines, read one byte per character.
struct ResponseHead {
  std::u16string StatusLine;
  // The second space-separated word of the status line, when it is a whole number.
  std::optional<int> StatusCode;
  HttpHeaders Headers;
};

// What the fetcher does with a response, by its status and headers.
enum class StatusVerdict { Success, Redirect, Failure };
StatusVerdict JudgeStatus(const ResponseHead& head);

// Whether the connection may carry another request after this response.
bool AllowsReuse(const HttpHeaders& headers);

// Collects the lines of the response heads of one exchange, line by line. A
// "100 Continue" head is replaced by the next; lines after the final head
// (the trailers of a chunked body) join its headers.
class ResponseHeadReader {
 public:
  // One line, with or without its line end.
  void TakeLine(std::string_view line);
  // The server closed the connection: the lines read so far are the head.
  void EndOfHead() { complete_ = started_; }
  // The head is complete and is not a "100 Continue".
  bool HasFinalHead() const { return complete_ && head_.StatusCode != 100; }
  const ResponseHead& Head() const { return head_; }
  // The headers of every "100 Continue" head read so far, in order.
  std::vector<HttpHeaders> InterimHeads() const;

 private:
  ResponseHead head_;
  std::vector<HttpHeaders> interimHeads_;
  bool started_ = false;
  bool complete_ = false;
};

}  // namespace velkor
