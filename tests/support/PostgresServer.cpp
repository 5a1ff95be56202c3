/*
 * Gives a test its own PostgreSQL server, from making the cluster to ending the process. The
 * constructor finds the programs and a port, copies the template cluster into the object's folder
 * and calls Start, which launches the server through Spawn and polls until it is ready. ServerUser
 * decides whose files and processes these are, so each folder is handed over before a program runs
 * in it. Start, Stop and the destructor share pid_, which is above 0 while there is a child to
 * signal and reap. Query goes through the socket in the folder, while Uri leads over TCP.
 */
#include "support/PostgresServer.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/LoopbackPort.h"

namespace velkor::test {

namespace {

namespace fs = std::filesystem;

// The newest installed version's programs; Debian keeps them off PATH.
fs::path PostgresBinaries() {
  fs::path newest;
  int newestVersion = 0;
  std::error_code error;
  // With the error code a missing folder gives an empty loop instead of an exception, and the
  // check below reports it.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
    // Compared as numbers, so 16 beats 9, which it would not as text. A name that is no number
    // gives 0 and is passed over.
    const int version = std::atoi(entry.path().filename().c_str());
    if (version > newestVersion && fs::exists(entry.path() / "bin" / "initdb")) {
      newestVersion = version;
      newest = entry.path() / "bin";
    }
  }
  if (newest.empty())
    throw std::runtime_error("PostgreSQL is not installed in /usr/lib/postgresql");
  return newest;
}

// The unprivileged user to run as: "postgres" under root, else nobody else.
const passwd* ServerUser() {
  // Null means that no change of user is needed; HandOver and Spawn both take it so.
  if (geteuid() != 0)
    return nullptr;
  const passwd* user = getpwnam("postgres");
  if (user == nullptr)
    throw std::runtime_error("no user \"postgres\" to run PostgreSQL as");
  return user;
}

void HandOver(const fs::path& path, const passwd* user) {
  if (user != nullptr && chown(path.c_str(), user->pw_uid, user->pw_gid) != 0)
    throw std::runtime_error("cannot hand " + path.string() + " to the postgres user");
}

// Starts program as the server's user in folder, its output to log. With
// tied, the child ends when the test's process does.
pid_t Spawn(const std::vector<std::string>& arguments, const fs::path& folder, const fs::path& log,
            bool tied) {
  // Looked up before the fork, like argv below, so that a failure throws in the test's process and
  // the child has little but system calls left to make.
  const passwd* user = ServerUser();
  std::vector<char*> argv;
  // The pointers borrow from arguments, which must stay unchanged until execv has copied the
  // strings.
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Should the parent die between the fork and prctl, no signal would ever come. The child then
  // sees another parent than this one and exits.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("cannot start " + arguments.front());
  if (pid != 0)
    return pid;
  // Opened before the change of user; the descriptor stays usable after it. Appending keeps the
  // output of earlier starts in the same log.
  const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  // The order matters: once setuid has given up root, setgroups and setgid would be refused. The
  // child leaves by _exit throughout, so that it does not flush or clean up what it shares with
  // the test.
  if (user != nullptr &&
      (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0))
    _exit(126);
  // Set after the change of user, which clears it.
  if (tied && (prctl(PR_SET_PDEATHSIG, SIGQUIT) != 0 || getppid() != parent))
    _exit(125);
  if (chdir(folder.c_str()) != 0)
    _exit(124);
  execv(argv[0], argv.data());
  _exit(127);
}

// Gives the raw wait status, which needs WIFEXITED and WEXITSTATUS to read. A signal that
// interrupts the wait only starts it again.
int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// A file that cannot be opened gives an empty text, which Ready counts on before the server has
// written its postmaster.pid.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// postmaster.pid's eighth line reads "ready" once the server takes connections.
bool Ready(const fs::path& data) {
  std::istringstream lines(ReadFile(data / "postmaster.pid"));
  std::string line;
  // Counts i from 0 to 7, so the last line read is the eighth. The server pads the word with
  // spaces, hence the test of the start alone.
  for (int i = 0; i < 8 && std::getline(lines, line); ++i) {
  }
  return line.starts_with("ready");
}

struct ConnectionCloser {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};

// Held while the template cluster is looked at or made.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& folder)
      : descriptor_(open((folder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    // Blocks until the other holder is done. The lock belongs to the open file, so O_CLOEXEC keeps
    // initdb from carrying it on, and closing the descriptor releases it.
    if (descriptor_ < 0 || flock(descriptor_, LOCK_EX) != 0)
      throw std::runtime_error("cannot lock " + folder.string());
  }
  ~FolderLock() { close(descriptor_); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int descriptor_;
};

// initdb takes seconds; each test starts from a copy of one cluster that the
// first test of the build made, under a lock, since tests run side by side.
fs::path ClusterTemplate(const fs::path& binaries) {
  // Named after the version's folder: programs in /usr/lib/postgresql/16/bin give "16", so another
  // version gets a template of its own.
  const fs::path folder = fs::path(VELKOR_POSTGRES_TEMPLATES) / binaries.parent_path().filename();
  const fs::path data = folder / "data";
  fs::create_directories(folder);
  const FolderLock lock(folder);
  if (fs::exists(data))
    return data;
  // initdb works here, in a folder its user owns; the template folder stays the test user's.
  const TempDir scratch;
  const passwd* user = ServerUser();
  HandOver(scratch.Path(), user);
  const fs::path passwordFile = scratch / "password";
  // The unnamed stream closes at the end of this statement, so the password is on file before
  // initdb reads it.
  std::ofstream(passwordFile) << PostgresServer::kPassword << '\n';
  HandOver(passwordFile, user);
  const pid_t initdb =
      Spawn({(binaries / "initdb").string(), "--pgdata=" + (scratch / "data").string(),
             "--username=" + std::string(PostgresServer::kUser),
             "--pwfile=" + passwordFile.string(), "--auth-host=scram-sha-256", "--auth-local=trust",
             "--encoding=UTF8", "--locale=C", "--no-sync"},
            scratch.Path(), scratch / "initdb.log", false);
  const int status = WaitFor(initdb);
  // A child ended by a signal has no exit code, so WIFEXITED comes first. The log is read now
  // because it lies in scratch.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("initdb failed:\n" + ReadFile(scratch / "initdb.log"));
  // Whole or not at all, should the copy be cut short.
  const fs::path partial = folder / "data.partial";
  // Clears what an interrupted run left. Only the rename makes "data" appear, so its existence
  // means a complete copy.
  fs::remove_all(partial);
  fs::copy(scratch / "data", partial, fs::copy_options::recursive);
  fs::rename(partial, data);
  return data;
}

// A copy of the template's data owned by the server's user, with the modes
// that the server insists on.
void CopyCluster(const fs::path& from, const fs::path& to) {
  fs::copy(from, to, fs::copy_options::recursive);
  fs::permissions(to, fs::perms::owner_all);
  const passwd* user = ServerUser();
  // The iterator below visits what is inside the folder but not the folder itself.
  HandOver(to, user);
  for (const auto& entry : fs::recursive_directory_iterator(to))
    HandOver(entry.path(), user);
}

}  // namespace

PostgresServer::PostgresServer(Durability durability)
    : binaries_(PostgresBinaries()), port_(UnusedLoopbackPort()), durability_(durability) {
  HandOver(folder_.Path(), ServerUser());
  CopyCluster(ClusterTemplate(binaries_), folder_ / "data");
  Start();
}

// The data goes with the folder, so nothing need be written at the end.
PostgresServer::~PostgresServer() {
  if (pid_ > 0) {
    kill(pid_, SIGQUIT);
    // Reaped before the members go, so that the server no longer writes to the folder.
    WaitFor(pid_);
  }
}

// The name is put in as it stands, without percent-encoding, so it must be one that needs none.
std::string PostgresServer::Uri(std::string_view database) const {
  return "postgresql://" + std::string(kUser) + ":" + std::string(kPassword) +
         "@127.0.0.1:" + std::to_string(port_) + "/" + std::string(database);
}

void PostgresServer::Start() {
  if (pid_ > 0)
    return;
  const fs::path data = folder_ / "data";
  // Options on the command line override the configuration file in the copied cluster, so one
  // template serves every setting.
  std::vector<std::string> arguments = {
      (binaries_ / "postgres").string(),
      "-D",
      data.string(),
      "-p",
      std::to_string(port_),
      "-c",
      "listen_addresses=127.0.0.1",
      "-c",
      "unix_socket_directories=" + folder_.Path().string(),
      "-c",
      "shared_buffers=16MB",
      "-c",
      "max_connections=40",
      "-c",
      durability_ == Durability::UntilTheTestEnds ? "fsync=off" : "fsync=on"};
  // Empty until ServeTls fills it; kept in the object, so a later Stop and Start still serves TLS.
  arguments.insert(arguments.end(), tlsOptions_.begin(), tlsOptions_.end());
  pid_ = Spawn(arguments, folder_.Path(), folder_ / "server.log", true);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Ready(data)) {
    int status = 0;
    // Gives 0 while the server runs. Once it is reaped here its number may pass to another
    // process, so pid_ is cleared before the throw.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("PostgreSQL ended at start:\n" + ReadFile(folder_ / "server.log"));
    }
    if (std::chrono::steady_clock::now() > giveUp)
      throw std::runtime_error("PostgreSQL is not ready after 60 s");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void PostgresServer::ServeTls(const fs::path& certificate, const fs::path& key) {
  // The server takes a key only when its own user alone may read it.
  const fs::path ownCertificate = folder_ / "server.pem";
  const fs::path ownKey = folder_ / "server.key";
  fs::copy_file(certificate, ownCertificate, fs::copy_options::overwrite_existing);
  fs::copy_file(key, ownKey, fs::copy_options::overwrite_existing);
  fs::permissions(ownKey, fs::perms::owner_read | fs::perms::owner_write);
  HandOver(ownCertificate, ServerUser());
  HandOver(ownKey, ServerUser());
  // Set before the restart, which reads them. Stop does nothing to a stopped server, so this
  // starts one as well.
  tlsOptions_ = {"-c", "ssl=on",
                 "-c", "ssl_cert_file=" + ownCertificate.string(),
                 "-c", "ssl_key_file=" + ownKey.string()};
  Stop();
  Start();
}

void PostgresServer::Stop() {
  if (pid_ <= 0)
    return;
  // Unlike the destructor's SIGQUIT, this lets the server write its data out for the next Start.
  kill(pid_, SIGINT);
  // The server removes postmaster.pid as it ends; without the wait, Ready could read the old one.
  WaitFor(pid_);
  pid_ = -1;
}

void PostgresServer::CreateDatabase(std::string_view database) const {
  // Sent through "postgres", which initdb makes, as a connection needs a database that exists. The
  // quotes keep capitals and hyphens in the name.
  Query("postgres", "CREATE DATABASE \"" + std::string(database) + "\"");
}

std::string PostgresServer::Query(std::string_view database, std::string_view sql) const {
  // libpq takes a host that starts with a slash as a socket's folder; the port is part of the
  // socket's file name.
  const std::string info = "host=" + folder_.Path().string() + " port=" + std::to_string(port_) +
                           " user=" + std::string(kUser) + " dbname=" + std::string(database);
  const std::unique_ptr<PGconn, ConnectionCloser> connection(PQconnectdb(info.c_str()));
  if (PQstatus(connection.get()) != CONNECTION_OK)
    throw std::runtime_error(std::string("cannot connect: ") + PQerrorMessage(connection.get()));
  PGresult* result = PQexec(connection.get(), std::string(sql).c_str());
  const ExecStatusType status = PQresultStatus(result);
  std::string rows;
  // A command without rows leaves this empty, and a null value gives an empty line.
  for (int row = 0; row < PQntuples(result); ++row)
    rows.append(PQgetvalue(result, row, 0)).push_back('\n');
  // Cleared before the throw below, which needs only the saved status and the connection's own
  // message.
  PQclear(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw std::runtime_error(std::string("statement failed: ") + PQerrorMessage(connection.get()));
  return rows;
}

}  // namespace velkor::test
