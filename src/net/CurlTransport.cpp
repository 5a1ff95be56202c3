#include "net/CurlTransport.h"

#include <algorithm>
#include <exception>

#include "net/CurlFailure.h"
#include "net/FetchFailure.h"
#include "platform/AsciiText.h"
#include "platform/Sockets.h"

namespace velkor {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The window's messages are served after this long without data, and this
// often while a connection is being opened.
constexpr std::chrono::milliseconds kIdleServeInterval{250};
constexpr std::chrono::milliseconds kConnectServeInterval{125};
// A redirect's body that has not begun this long after its head is given up.
constexpr std::chrono::milliseconds kRedirectBodyWait{5000};
// A body arrives in blocks of at most this many bytes.
constexpr long kReceiveBlock = 32768;

using SlistPointer = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

SlistPointer MakeList(const std::vector<std::string>& lines) {
  SlistPointer list(nullptr, &curl_slist_free_all);
  for (const std::string& line : lines) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr)
      throw std::bad_alloc();
    list.release();
    list.reset(grown);
  }
  return list;
}

CURLM* NewMulti() {
  CURLM* multi = curl_multi_init();
  if (multi == nullptr)
    throw std::bad_alloc();
  // One connection at a time: a request elsewhere closes the old one.
  curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 1L);
  return multi;
}

CURL* NewEasy() {
  CURL* easy = curl_easy_init();
  if (easy == nullptr)
    throw std::bad_alloc();
  return easy;
}

// libcurl keeps every pointer it is given until it is given another. The ones
// into one request's frame are taken back when that frame ends, however it ends.
class FramePointers {
 public:
  explicit FramePointers(CURL* easy) : easy_(easy) {}
  ~FramePointers() {
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, nullptr);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(easy_, CURLOPT_OPENSOCKETDATA, nullptr);
    curl_easy_setopt(easy_, CURLOPT_PREREQDATA, nullptr);
  }
  FramePointers(const FramePointers&) = delete;
  FramePointers& operator=(const FramePointers&) = delete;

 private:
  CURL* easy_;
};

}  // namespace

// What one request's callbacks share with the loop that drives it. No exception may unwind
// through libcurl: a callback parks it, aborts the transfer, and Exchange raises it afterwards.
struct CurlTransport::Transfer {
  const FetcherSettings* Settings = nullptr;
  SteadyClock::time_point Deadline = SteadyClock::time_point::max();
  bool KeepBody = true;
  ResponseHeadReader Reader;
  std::string Body;
  // Every body byte received, also of a body that is not kept.
  std::size_t BodyBytes = 0;
  bool Connecting = false;
  int RequestsSent = 0;
  bool RefusedResend = false;
  bool InformationalHead = false;
  std::optional<std::u16string> AbortMessage;
  std::exception_ptr Parked;
  SteadyClock::time_point LastWake = SteadyClock::now();
  // When the request went out or the last byte came in.
  SteadyClock::time_point LastByte = SteadyClock::now();
  // When a redirect's head ended, until its body begins.
  std::optional<SteadyClock::time_point> RedirectBodyAwaited;
  bool RedirectBodyGivenUp = false;

  // Makes room for the body that the head announces, so that it is not
  // copied as it grows; never more than a body may hold.
  void ReserveAnnouncedLength() {
    const std::optional<std::u16string_view> length =
        FindHeader(Reader.Head().Headers, u"Content-Length");
    constexpr std::size_t kMostLengthDigits = 9;
    const std::optional<std::int64_t> bytes =
        length ? ParseDecimal(*length, kMostLengthDigits) : std::nullopt;
    if (KeepBody && bytes)
      Body.reserve(std::min(static_cast<std::size_t>(*bytes), Settings->MaxBodyBytes));
  }

  // Runs one step of a callback; a failure in it is parked and the callback answers failed.
  template <typename Result, typename Step>
  Result Guarded(Result failed, Step step) noexcept {
    try {
      return step();
    } catch (...) {
      Parked = std::current_exception();
      return failed;
    }
  }

  void Hook(Received what, std::string_view data) const {
    if (Settings->ReceiveHook)
      Settings->ReceiveHook(what, data);
  }

  // Serves the window's messages; a failure there ends the transfer.
  bool Serve() noexcept {
    LastWake = SteadyClock::now();
    return Guarded(false, [this] {
      if (Settings->MessagePump)
        Settings->MessagePump();
      return true;
    });
  }

  bool ReadTimedOut(SteadyClock::time_point now) const {
    return RequestsSent > 0 && now - LastByte >= Settings->ReadTimeout;
  }

  bool RedirectBodyOverdue(SteadyClock::time_point now) const {
    return RedirectBodyAwaited && now - *RedirectBodyAwaited >= kRedirectBodyWait;
  }

  size_t TakeHeaderLine(std::string_view line) {
    const size_t lineEnd = line.ends_with("\r\n") ? 2 : line.ends_with('\n') ? 1 : 0;
    LastWake = LastByte = SteadyClock::now();
    Hook(Received::HeaderLine, line);
    if (line.size() - lineEnd > kMaxLineLength) {
      AbortMessage = kMaxLineLengthExceeded;
      return 0;
    }
    Reader.TakeLine(line);
    if (Reader.HasFinalHead() && Reader.Head().StatusCode && *Reader.Head().StatusCode < 200) {
      // libcurl would wait for another head; the status is the answer here.
      InformationalHead = true;
      return 0;
    }
    if (Reader.HasFinalHead() && line.size() == lineEnd) {
      KeepBody = JudgeStatus(Reader.Head()) != StatusVerdict::Redirect;
      if (!KeepBody)
        RedirectBodyAwaited = LastByte;
      ReserveAnnouncedLength();
    }
    return line.size();
  }

  size_t TakeBodyBlock(std::string_view block) {
    LastByte = SteadyClock::now();
    RedirectBodyAwaited.reset();
    Hook(Received::BodyBlock, block);
    BodyBytes += block.size();
    if (BodyBytes > Settings->MaxBodyBytes) {
      AbortMessage = kResponseTooLarge;
      return 0;
    }
    if (KeepBody)
      Body.append(block);
    return Serve() ? block.size() : 0;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) noexcept {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    return transfer.Guarded(size_t{0}, [&] { return transfer.TakeHeaderLine(line); });
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) noexcept {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view block(data, size * count);
    return transfer.Guarded(size_t{0}, [&] { return transfer.TakeBodyBlock(block); });
  }

  static curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address) noexcept {
    auto& transfer = *static_cast<Transfer*>(user);
    // libcurl opens a second socket for a request whose reused connection
    // died unanswered, to send it again; a failure is never retried.
    if (transfer.RequestsSent > 0) {
      transfer.RefusedResend = true;
      return CURL_SOCKET_BAD;
    }
    transfer.Connecting = true;
    return static_cast<curl_socket_t>(
        OpenUninheritedSocket(address->family, address->socktype, address->protocol));
  }

  static int OnRequestReady(void* user, char*, char*, int, int) noexcept {
    auto& transfer = *static_cast<Transfer*>(user);
    ++transfer.RequestsSent;
    transfer.Connecting = false;
    transfer.LastByte = SteadyClock::now();
    return CURL_PREREQFUNC_OK;
  }
};

CurlTransport::CurlTransport(FetcherSettings settings)
    : settings_(std::move(settings)),
      multi_(NewMulti(), &curl_multi_cleanup),
      easy_(NewEasy(), &curl_easy_cleanup),
      resolve_(nullptr, &curl_slist_free_all) {}

CurlTransport::~CurlTransport() = default;

void CurlTransport::CloseConnection() {
  multi_.reset(NewMulti());
  connection_.reset();
}

void CurlTransport::PrepareConnection(const HttpRequest& request, const Connection& wanted) {
  if (connection_ == wanted)
    return;
  CloseConnection();
  const HostAddress address = FindHostAddress(request.Host, settings_.Resolver);
  resolve_.reset();
  if (!address.Resolved.empty()) {
    resolve_ =
        MakeList({address.UrlHost + ":" + std::to_string(wanted.Port) + ":" + address.Resolved});
  }
}

HttpExchange CurlTransport::Exchange(const HttpRequest& request) {
  const std::optional<std::string> urlHost = UrlHostOf(request.Host);
  const Connection wanted{urlHost.value_or(""), request.Port, request.Tls};
  PrepareConnection(request, wanted);

  Transfer transfer;
  transfer.Settings = &settings_;
  transfer.Deadline = request.Deadline;
  const SlistPointer headers = MakeList(request.HeaderLines);
  const std::string url = std::string(request.Tls ? "https://" : "http://") + wanted.UrlHost + ":" +
                          std::to_string(wanted.Port) + "/";
  char errorText[CURL_ERROR_SIZE] = {};
  CURL* easy = easy_.get();
  const FramePointers framePointers(easy);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, request.Target.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_RESOLVE, resolve_.get());
  // No proxy, whatever the environment says.
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBlock);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(settings_.ConnectTimeout.count()));
  if (!settings_.CaFile.empty()) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, settings_.CaFile.c_str());
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Transfer::OnOpenSocket);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::OnRequestReady);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);

  const CURLcode code = Run(transfer);
  curl_socket_t socket = CURL_SOCKET_BAD;
  curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &socket);
  long osErrno = 0;
  if (code != CURLE_OK)
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
  curl_multi_remove_handle(multi_.get(), easy);

  if (transfer.Parked) {
    CloseConnection();
    std::rethrow_exception(transfer.Parked);
  }
  HttpExchange exchange;
  if (code == CURLE_OK || IsClosedEarly(code) || transfer.RedirectBodyGivenUp)
    transfer.Reader.EndOfHead();
  exchange.InterimHeads = transfer.Reader.InterimHeads();
  if (transfer.Reader.HasFinalHead())
    exchange.Head = transfer.Reader.Head();
  exchange.Body = std::move(transfer.Body);
  if (transfer.AbortMessage) {
    exchange.Failure = transfer.AbortMessage;
  } else if (transfer.RefusedResend ||
             (code != CURLE_OK && !transfer.InformationalHead && !transfer.RedirectBodyGivenUp)) {
    exchange.ClosedEarly = transfer.RefusedResend || IsClosedEarly(code);
    exchange.Failure = transfer.RefusedResend
                           ? std::u16string(kClosedGracefully)
                           : CurlFailureMessage(code, osErrno, errorText, !exchange.Head);
  }
  const bool reusable = code == CURLE_OK && socket != CURL_SOCKET_BAD && exchange.Head &&
                        AllowsReuse(exchange.Head->Headers);
  if (reusable)
    connection_ = wanted;
  else
    CloseConnection();
  return exchange;
}

CURLcode CurlTransport::Run(Transfer& transfer) {
  CURLM* multi = multi_.get();
  curl_multi_add_handle(multi, easy_.get());
  int running = 1;
  while (running > 0 && !transfer.Parked) {
    curl_multi_perform(multi, &running);
    if (running == 0 || transfer.Parked)
      break;
    const auto now = SteadyClock::now();
    if (transfer.RedirectBodyOverdue(now)) {
      transfer.RedirectBodyGivenUp = true;
      break;
    }
    if (transfer.ReadTimedOut(now) || now >= transfer.Deadline) {
      transfer.AbortMessage = kReadTimedOut;
      break;
    }
    const auto interval = transfer.Connecting ? kConnectServeInterval : kIdleServeInterval;
    const auto serveAt = transfer.LastWake + interval;
    if (now >= serveAt) {
      transfer.Serve();
      continue;
    }
    auto wakeAt = std::min(serveAt, transfer.Deadline);
    if (transfer.RequestsSent > 0)
      wakeAt = std::min(wakeAt, transfer.LastByte + settings_.ReadTimeout);
    if (transfer.RedirectBodyAwaited)
      wakeAt = std::min(wakeAt, *transfer.RedirectBodyAwaited + kRedirectBodyWait);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now);
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
  }
  int waiting = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &waiting)) {
    if (message->msg == CURLMSG_DONE)
      return message->data.result;
  }
  return CURLE_ABORTED_BY_CALLBACK;
}

}  // namespace velkor
