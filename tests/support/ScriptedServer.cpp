/*
 * Runs a test's script against real loopback connections, on a background thread. Serve accepts
 * each connection and gives it to RunScript, on its own thread or on a worker's, and the script
 * drives it through a ScriptedConnection. The waits of a connection go through Await, which also
 * watches the stop socket; the destructor's write there makes them throw ServerStopped, which
 * unwinds the script. The mutex guards the recorded requests and the list of finished workers,
 * which several threads touch.
 */
#include "support/ScriptedServer.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace velkor::test {

namespace {

// Thrown through a script when the server stops; ends that connection.
struct ServerStopped {};

[[noreturn]] void FailWithErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Knows the names in this spelling only; "content-length:" does not count.
bool HasFraming(const std::vector<std::string>& headerLines) {
  for (const std::string& line : headerLines) {
    if (line.starts_with("Content-Length:") || line.starts_with("Transfer-Encoding:"))
      return true;
  }
  return false;
}

}  // namespace

ScriptedConnection::ScriptedConnection(ScriptedServer& server, TestSocket socket, int number)
    : server_(server), socket_(socket), number_(number) {}

ScriptedConnection::~ScriptedConnection() {
  if (socket_ != kNoTestSocket)
    CloseTestSocket(socket_);
}

std::optional<std::string> ScriptedConnection::ReadRequest() {
  for (;;) {
    // Bytes after the head stay in pending_ for the next call, so requests sent together come out
    // one by one. For "GET / HTTP/1.1" and an empty line, end is 14 and the head takes 18 bytes.
    const size_t end = pending_.find("\r\n\r\n");
    if (end != std::string::npos) {
      std::string request = pending_.substr(0, end + 4);
      pending_.erase(0, end + 4);
      server_.Record(request);
      return request;
    }
    if (socket_ == kNoTestSocket)
      return std::nullopt;
    server_.Await(socket_, POLLIN, std::nullopt);
    char buffer[16384];
    const long received = Receive(socket_, buffer, sizeof buffer);
    // A close and an error both end here; a head cut short is not recorded.
    if (received <= 0)
      return std::nullopt;
    pending_.append(buffer, static_cast<size_t>(received));
  }
}

bool ScriptedConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    if (socket_ == kNoTestSocket)
      return false;
    server_.Await(socket_, POLLOUT, std::nullopt);
    // Never blocks in the call, so a stop ends a client that reads no more.
    const long sent = SendNow(socket_, bytes.data(), bytes.size());
    if (sent < 0 && RetryLater())
      continue;
    if (sent <= 0)
      return false;
    // The socket may take only part of the bytes; the rest goes in the next round.
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

void ScriptedConnection::Trickle(std::string_view bytes, size_t piece,
                                 std::chrono::milliseconds pause) {
  while (!bytes.empty()) {
    // Ten bytes in pieces of 4 go as 4, 4 and 2, with three pauses. The piece must be above 0, or
    // the loop would not end.
    Stall(pause);
    const size_t size = std::min(piece, bytes.size());
    Send(bytes.substr(0, size));
    bytes.remove_prefix(size);
  }
}

void ScriptedConnection::Stall(std::chrono::milliseconds duration) {
  // Waits on the stop socket itself, the one case where Await does not throw: true means a stop,
  // false that the time has passed.
  if (server_.Await(server_.stopSockets_[0], POLLIN, duration))
    throw ServerStopped{};
}

bool ScriptedConnection::AwaitClose(std::chrono::milliseconds limit) {
  // Fixed once, so a client that keeps sending cannot stretch the limit.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (socket_ != kNoTestSocket) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !server_.Await(socket_, POLLIN, left))
      return false;
    char buffer[16384];
    if (Receive(socket_, buffer, sizeof buffer) <= 0)
      return true;
  }
  return true;
}

void ScriptedConnection::Close() {
  if (socket_ != kNoTestSocket)
    CloseTestSocket(socket_);
  // Marks it closed, so that the destructor does not close the number again after another socket
  // has got it.
  socket_ = kNoTestSocket;
}

void ScriptedConnection::Reset() {
  if (socket_ == kNoTestSocket)
    return;
  ResetTestSocket(socket_);
  socket_ = kNoTestSocket;
}

ScriptedServer::ScriptedServer(Script script, int port, Connections connections)
    : script_(std::move(script)), mode_(connections) {
  MakeSocketPair(stopSockets_);
  // Not blocking: a client that goes between the wait and the accept leaves
  // nothing to accept.
  listener_ = OpenTcpSocket(false);
  if (listener_ == kNoTestSocket)
    FailWithErrno("socket");
  port_ = ListenOnLoopback(listener_, port);
  if (port_ == 0)
    FailWithErrno("listen");
  // Started last, because Serve uses the sockets and the script at once.
  thread_ = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
  const char stop = 's';
  // Nobody reads this byte, so the stop socket stays readable and wakes the waits of every thread,
  // later ones included.
  SendNow(stopSockets_[1], &stop, 1);
  // Joined before the workers, since this thread alone adds to and removes from workers_.
  thread_.join();
  for (std::thread& worker : workers_)
    worker.join();
  CloseTestSocket(listener_);
  CloseTestSocket(stopSockets_[0]);
  CloseTestSocket(stopSockets_[1]);
}

std::string ScriptedServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> ScriptedServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void ScriptedServer::Record(std::string request) {
  const std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

bool ScriptedServer::Await(TestSocket socket, short events,
                           std::optional<std::chrono::milliseconds> limit) const {
  SocketWait waits[2] = {WaitFor(socket, events), WaitFor(stopSockets_[0], POLLIN)};
  const int timeout = limit ? static_cast<int>(limit->count()) : -1;
  int ready = 0;
  do {
    ready = WaitForSockets(waits, 2, timeout);
  } while (ready < 0 && RetryLater());
  // A stop wins even when the socket is ready too.
  if (waits[1].revents != 0 && socket != stopSockets_[0])
    throw ServerStopped{};
  return ready > 0;
}

void ScriptedServer::Serve() {
  try {
    for (;;) {
      Await(listener_, POLLIN, std::nullopt);
      const TestSocket accepted = AcceptConnection(listener_);
      if (accepted == kNoTestSocket)
        continue;
      if (mode_ == Connections::AtOnce)
        StartWorker(accepted, ++connections_);
      else
        RunScript(accepted, ++connections_);
    }
  } catch (const ServerStopped&) {
  }
}

void ScriptedServer::RunScript(TestSocket socket, int number) {
  // Closes the socket when it goes out of scope, whether the script returns or throws.
  ScriptedConnection connection(*this, socket, number);
  script_(connection);
}

void ScriptedServer::StartWorker(TestSocket socket, int number) {
  JoinFinishedWorkers();
  workers_.emplace_back([this, socket, number] {
    // An exception that left the thread's function would end the whole process.
    try {
      RunScript(socket, number);
    } catch (const ServerStopped&) {
    }
    const std::lock_guard lock(mutex_);
    finished_.push_back(std::this_thread::get_id());
  });
}

// A long run opens many connections one after another: their threads end here
// rather than all at the stop.
void ScriptedServer::JoinFinishedWorkers() {
  std::vector<std::thread::id> finished;
  {
    // Only the swap needs the lock; joining outside it leaves running workers free to record
    // requests.
    const std::lock_guard lock(mutex_);
    finished.swap(finished_);
  }
  for (auto worker = workers_.begin(); worker != workers_.end();) {
    if (std::find(finished.begin(), finished.end(), worker->get_id()) == finished.end()) {
      ++worker;
      continue;
    }
    // A thread must be joined before it is erased, as destroying a joinable one ends the process.
    // Its script has returned, so this wait is short.
    worker->join();
    worker = workers_.erase(worker);
  }
}

std::string HttpResponse(std::string_view statusLine, std::vector<std::string> headerLines,
                         std::string_view body) {
  if (!HasFraming(headerLines))
    headerLines.push_back("Content-Length: " + std::to_string(body.size()));
  std::string response(statusLine);
  response += "\r\n";
  for (const std::string& line : headerLines)
    response += line + "\r\n";
  response += "\r\n";
  response += body;
  return response;
}

}  // namespace velkor::test
