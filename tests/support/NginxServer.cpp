/*
 * Writes an nginx configuration and runs the server as a child process for a test. Ports are taken
 * with FreePort first, because the server blocks must name them and Start then probes each one
 * until it accepts a connection. The child's process id is the shared state: Start sets it, and
 * Stop, which the destructor also calls, signals and reaps that process. Requests are checked
 * afterwards by polling the access log.
 */
#include "support/NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/LoopbackPort.h"

namespace velkor::test {

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

bool Accepts(int port) {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Connects and hangs up without sending a request. nginx still numbers such a connection, so a
  // test's first client need not have $connection 1.
  const sockaddr_in address = Loopback(port);
  const bool connected =
      connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return connected;
}

void WriteFile(const std::filesystem::path& path, std::string_view text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file)
    throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

NginxServer::NginxServer() = default;

NginxServer::~NginxServer() {
  Stop();
}

int NginxServer::FreePort() {
  ports_.push_back(UnusedLoopbackPort());
  return ports_.back();
}

void NginxServer::Start(std::string_view serverBlocks) {
  const std::filesystem::path& folder = Folder();
  const std::string f = folder.string();
  std::ostringstream config;
  // With no daemon and no master process, the forked child is itself the server, so pid_ names the
  // process to watch and to signal.
  config << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "pid " << f << "/nginx.pid;\nerror_log " << f << "/error.log warn;\n"
         << "events { worker_connections 64; }\n"
         << "http {\n"
         << "  log_format velkor '$connection $connection_requests \"$request\"';\n"
         << "  access_log " << f << "/access.log velkor;\n"
         << "  client_body_temp_path " << f << "/client_body;\n"
         << "  proxy_temp_path " << f << "/proxy;\n"
         << "  fastcgi_temp_path " << f << "/fastcgi;\n"
         << "  uwsgi_temp_path " << f << "/uwsgi;\n"
         << "  scgi_temp_path " << f << "/scgi;\n"
         << "  default_type application/octet-stream;\n"
         << serverBlocks << "\n}\n";
  WriteFile(folder / "nginx.conf", config.str());
  // Empties the log of an earlier Start, so that line counts begin at zero.
  WriteFile(folder / "access.log", "");

  pid_ = fork();
  if (pid_ < 0)
    throw std::runtime_error("cannot start nginx");
  if (pid_ == 0) {
    const std::string conf = (folder / "nginx.conf").string();
    const std::string errorLog = (folder / "error.log").string();
    // With -e, messages from before the configuration is read also land in this log, which the
    // exception below points to.
    execl(kNginx, kNginx, "-p", f.c_str(), "-c", conf.c_str(), "-e", errorLog.c_str(), nullptr);
    _exit(127);
  }
  // One deadline covers all the ports. Each port from FreePort needs a "listen" line, or Start
  // fails after 30 s; with no ports taken it returns without waiting.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int port : ports_) {
    while (!Accepts(port)) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // The process is already reaped here, so forgetting its id keeps Stop from signalling an
        // unrelated process that got the same number.
        pid_ = -1;
        throw std::runtime_error("nginx ended at start; see " + f + "/error.log");
      }
      if (std::chrono::steady_clock::now() > giveUp)
        throw std::runtime_error("nginx does not listen on its port");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

void NginxServer::Stop() {
  // This also guards kill itself, for which -1 means every process the user may signal.
  if (pid_ <= 0)
    return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string NginxServer::AccessLogOfRequests(std::size_t requests) const {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::ifstream file(Folder() / "access.log", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string log = text.str();
    // Counting line ends rather than lines leaves out a line that is only half written.
    const auto lines = static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
    if (lines >= requests || std::chrono::steady_clock::now() > giveUp)
      return log;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace velkor::test
