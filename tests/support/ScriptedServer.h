#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/TestSocket.h"

namespace velkor::test {

class ScriptedServer;

// One accepted connection, as a script drives it. Every wait gives up when
// the server is stopped.
class ScriptedConnection {
 public:
  ScriptedConnection(ScriptedServer& server, TestSocket socket, int number);
  ~ScriptedConnection();
  ScriptedConnection(const ScriptedConnection&) = delete;
  ScriptedConnection& operator=(const ScriptedConnection&) = delete;

  // Reads one request head, up to and including its empty line, and records
  // its exact bytes; nothing when the client closes first.
  std::optional<std::string> ReadRequest();
  // Writes the bytes as they are; a client that has gone is not an error.
  // False when it has gone.
  bool Send(std::string_view bytes);
  // Writes the bytes in pieces of the given size with a pause before each.
  void Trickle(std::string_view bytes, size_t piece, std::chrono::milliseconds pause);
  // Does nothing for a while, keeping the connection open.
  void Stall(std::chrono::milliseconds duration);
  // Sends nothing until the client closes the connection or the time is up;
  // whatever the client sends meanwhile is dropped. True when it closed.
  bool AwaitClose(std::chrono::milliseconds limit);
  // Closes the connection in order (FIN).
  void Close();
  // Aborts the connection (RST).
  void Reset();
  // 1 for the first connection the server accepted, and so on.
  int Number() const { return number_; }

 private:
  ScriptedServer& server_;
  TestSocket socket_;
  int number_;
  std::string pending_;
};

// A TCP server on 127.0.0.1 and a free port (or the port given) that answers
// exactly what a test script says. It runs the script on every connection it
// accepts; when the script returns, the connection is closed.
class ScriptedServer {
 public:
  using Script = std::function<void(ScriptedConnection&)>;
  enum class Connections {
    // On the server's own thread: a connection waits until the script on the
    // one before it returns, so a test knows which one it drives.
    OneAtATime,
    // Each on a thread of its own, as soon as it comes, for clients that keep
    // theirs open side by side; the script then runs on several at once.
    AtOnce,
  };

  explicit ScriptedServer(Script script, int port = 0,
                          Connections connections = Connections::OneAtATime);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:port" followed by path.
  std::string Url(std::string_view path = "/") const;
  // Connections accepted so far.
  int ConnectionCount() const { return connections_; }
  // The exact bytes of every request head read so far, in the order they
  // were read, over all connections.
  std::vector<std::string> Requests() const;

 private:
  friend class ScriptedConnection;
  void Serve();
  void RunScript(TestSocket socket, int number);
  // On the server's thread, which alone touches workers_.
  void StartWorker(TestSocket socket, int number);
  void JoinFinishedWorkers();
  // Waits until the socket is ready for the events or the time is up; false when it is up.
  bool Await(TestSocket socket, short events, std::optional<std::chrono::milliseconds> limit) const;
  void Record(std::string request);

  Script script_;
  Connections mode_;
  TestSocket listener_ = kNoTestSocket;
  // A write to the second wakes every wait on the first: the server stops.
  TestSocket stopSockets_[2] = {kNoTestSocket, kNoTestSocket};
  int port_ = 0;
  std::atomic<int> connections_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<std::thread::id> finished_;  // workers whose script has returned
  std::vector<std::thread> workers_;       // one per connection, when AtOnce
  std::thread thread_;
};

// A response with the given status line, header lines and body; a
// "Content-Length" header is added unless the headers carry a framing of their own.
std::string HttpResponse(std::string_view statusLine, std::vector<std::string> headerLines = {},
                         std::string_view body = {});

}  // namespace velkor::test
