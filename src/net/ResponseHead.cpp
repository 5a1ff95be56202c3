/*
 * Builds response heads from single lines and judges what they mean for the fetch and the
 * connection. In ResponseHeadReader the first line is the status line, an empty line completes the
 * head, and the next line after a complete 100 head starts a fresh one. started_ and complete_
 * hold that state between calls.
 */
#include "net/ResponseHead.h"

#include <algorithm>

#include "platform/AsciiText.h"

namespace velkor {

namespace {

// Up to nine digits, so that the code fits an int.
constexpr std::size_t kMostStatusDigits = 9;

std::optional<int> ReadStatusCode(std::u16string_view statusLine) {
  // In "HTTP/1.1 200 OK" the first space is at 8, so start is 9 and the word is "200". Without a
  // space both searches give npos and there is no code.
  const size_t start = statusLine.find_first_not_of(u' ', statusLine.find(u' '));
  if (start == std::u16string_view::npos)
    return std::nullopt;
  const std::u16string_view word = statusLine.substr(start, statusLine.find(u' ', start) - start);
  const std::optional<std::int64_t> code = ParseDecimal(word, kMostStatusDigits);
  if (!code)
    return std::nullopt;
  return static_cast<int>(*code);
}

// Checks every header of that name, where FindHeader would stop at the first.
bool SaysClose(const HttpHeaders& headers, std::u16string_view name) {
  for (const HttpHeader& header : headers) {
    if (EqualsIgnoringAsciiCase(header.Name, name) &&
        EqualsIgnoringAsciiCase(TrimAtOrBelowSpace(header.Value), u"close"))
      return true;
  }
  return false;
}

}  // namespace

StatusVerdict JudgeStatus(const ResponseHead& head) {
  if (!head.StatusCode)
    return StatusVerdict::Failure;
  const int code = *head.StatusCode;
  // A 3xx without Location falls through to Failure, so callers may rely on Location after a
  // Redirect.
  if (code >= 300 && code <= 399 && code != 304 && FindHeader(head.Headers, u"Location"))
    return StatusVerdict::Redirect;
  if (code >= 200 && code <= 299)
    return StatusVerdict::Success;
  return StatusVerdict::Failure;
}

bool AllowsReuse(const HttpHeaders& headers) {
  return !SaysClose(headers, u"Connection") && !SaysClose(headers, u"Proxy-Connection");
}

std::vector<HttpHeaders> ResponseHeadReader::InterimHeads() const {
  std::vector<HttpHeaders> heads = interimHeads_;
  // A complete 100 head moves to interimHeads_ only when another line arrives; until then it is
  // still in head_ and is added here.
  if (complete_ && head_.StatusCode == 100)
    heads.push_back(head_.Headers);
  return heads;
}

void ResponseHeadReader::TakeLine(std::string_view line) {
  if (line.ends_with('\n'))
    line.remove_suffix(1);
  if (line.ends_with('\r'))
    line.remove_suffix(1);
  if (complete_ && head_.StatusCode == 100) {
    interimHeads_.push_back(std::move(head_.Headers));
    head_ = {};
    started_ = false;
    complete_ = false;
  }
  if (!started_) {
    head_.StatusLine = OneCharacterPerByte(line);
    head_.StatusCode = ReadStatusCode(head_.StatusLine);
    started_ = true;
    return;
  }
  if (line.empty()) {
    complete_ = true;
    return;
  }
  const std::u16string text = OneCharacterPerByte(line);
  // A line that starts with a blank continues the previous header and is joined to it by one
  // space. Empty lines have already returned, so text has a front.
  if ((text.front() == u' ' || text.front() == u'\t') && !head_.Headers.empty()) {
    head_.Headers.back().Value += u' ';
    head_.Headers.back().Value += TrimAtOrBelowSpace(text);
    return;
  }
  // A line without a colon becomes a name with an empty value.
  const size_t colon = std::min(text.find(u':'), text.size());
  head_.Headers.push_back(
      {std::u16string(TrimAtOrBelowSpace(std::u16string_view(text).substr(0, colon))),
       std::u16string(TrimAtOrBelowSpace(
           std::u16string_view(text).substr(std::min(colon + 1, text.size()))))});
}

}  // namespace velkor
