/*
 * Runs a D-Bus daemon for the whole process and a keyring daemon for a session that asks for one.
 * The first session builds the bus, which points this process's environment at itself and opens
 * the connection later used to ask who owns a name. A session then starts its keyring in folders
 * of its own and polls the bus until the Secret Service name appears. Teardown goes the other way
 * round: libsecret lets go first, then the daemon stops, then its folder is deleted. Failures are
 * kept as text in the session instead of being thrown.
 */
#include "tests/fakes/keyring_session.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

namespace marquo::fakes {

namespace {

namespace fs = std::filesystem;

constexpr const char* SECRETS_NAME = "org.freedesktop.secrets";
constexpr const char* PASSWORD = "marquo-test-password";

// `mkdtemp` writes the chosen name over the X's in `pattern`, which is why the same string is
// returned. An empty path means failure.
fs::path makeFolder(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

// The program's full path from PATH, found before forking.
std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  // For "/usr/bin:/bin" the first round covers 0 to 8 and the second 9 to 13; `start` is then 14,
  // past the size of 13, and the loop ends.
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return name;
}

// Starts a program with exactly `environment`, its standard input from `input` (or
// /dev/null), its output discarded and `extra` as its descriptor 3. Everything the child
// needs is made before the fork, which only calls async-signal-safe functions after it.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int input,
            int extra) {
  const std::string program = findProgram(arguments.front());
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Has to be set in the child, since a fork does not inherit it; it survives the `execve` below.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const int quiet = open("/dev/null", O_RDWR);
  // The copies that `dup2` makes lack the close-on-exec flag, so the program keeps them while the
  // pipe ends they came from close.
  dup2(input >= 0 ? input : quiet, 0);
  dup2(quiet, 1);
  dup2(quiet, 2);
  if (extra >= 0) dup2(extra, 3);
  execve(program.c_str(), argv.data(), envp.data());
  // `_exit` skips the exit handlers and output buffers copied from the parent, which must run and
  // be flushed there alone.
  _exit(127);
}

void stopProcess(pid_t pid) {
  // To `kill`, 0 and -1 mean whole groups of processes, so a daemon that was not started (-1) must
  // not get that far.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  // Collects the exit status, so that the daemon has really ended on return and leaves no zombie.
  waitpid(pid, &status, 0);
}

std::string variable(const char* name, const fs::path& value) {
  return std::string(name) + "=" + value.string();
}

// The bus this process's keyring sessions share, up from the first session until exit.
class PrivateBus {
 public:
  // Built by the first call and kept until exit. A failed start is not tried again: later sessions
  // get the same error.
  static PrivateBus& shared() {
    static PrivateBus bus;
    return bus;
  }

  const std::string& error() const { return mError; }
  const std::string& address() const { return mAddress; }

  // Asks the bus daemon itself, waiting at most two seconds. A failed call counts as "not owned",
  // so polling simply goes on.
  bool nameOwned(const char* name) const {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        mConnection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", name), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    if (!reply) {
      g_error_free(error);
      return false;
    }
    // Must be a `gboolean`, which is as wide as an int: `g_variant_get` writes that many bytes for
    // "b".
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
  }

 private:
  PrivateBus() : mFolder(makeFolder("marquo-bus")) {
    if (mFolder.empty()) {
      mError = "no temporary folder for the bus";
      return;
    }
    // A session bus that activates nothing: only the daemons a session starts are on it.
    const fs::path config = mFolder / "session.conf";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the daemon reads it.
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << (mFolder / "bus").string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>\n";
    int addressPipe[2];
    if (pipe2(addressPipe, O_CLOEXEC) != 0) {
      mError = "pipe2 failed";
      return;
    }
    const char* path = std::getenv("PATH");
    mDaemon = spawn({"dbus-daemon", "--nofork", "--config-file=" + config.string(), "--print-address=3"},
                    {std::string("PATH=") + (path ? path : "/usr/bin:/bin")}, -1, addressPipe[1]);
    // With our copy of the write end closed, a daemon that dies early gives end of input at once
    // instead of a wait for the time-out.
    close(addressPipe[1]);
    mAddress = readLine(addressPipe[0]);
    close(addressPipe[0]);
    if (mAddress.empty()) {
      mError = "dbus-daemon gave no address";
      return;
    }
    // Must come before `g_bus_get_sync`, which finds the session bus through this variable.
    setenv("DBUS_SESSION_BUS_ADDRESS", mAddress.c_str(), 1);
    GError* error = nullptr;
    mConnection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!mConnection) {
      mError = std::string("g_bus_get_sync failed: ") + error->message;
      g_error_free(error);
      return;
    }
    // The bus goes at exit while the connection is still up; that must not end the program.
    g_dbus_connection_set_exit_on_close(mConnection, FALSE);
  }

  // Runs after a failed start too, hence the checks. The connection closes before its daemon
  // stops, and the folder, which holds the socket, goes last.
  ~PrivateBus() {
    secret_service_disconnect();
    if (mConnection) {
      g_dbus_connection_close_sync(mConnection, nullptr, nullptr);
      g_object_unref(mConnection);
    }
    stopProcess(mDaemon);
    std::error_code ignored;
    if (!mFolder.empty()) fs::remove_all(mFolder, ignored);
  }

  // One line from the daemon, waiting at most ten seconds for it.
  static std::string readLine(int descriptor) {
    std::string line;
    pollfd ready{descriptor, POLLIN, 0};
    char character = 0;
    // End of input, an error or the time-out ends the line as a newline does; if nothing came
    // before it, the constructor sees an empty address and reports failure.
    while (poll(&ready, 1, 10000) > 0 && read(descriptor, &character, 1) == 1 && character != '\n') {
      line += character;
    }
    return line;
  }

  fs::path mFolder;
  pid_t mDaemon = -1;
  std::string mAddress;
  GDBusConnection* mConnection = nullptr;
  std::string mError;
};

// Polls until `done` holds, for at most five seconds: the daemons take a few milliseconds.
template <typename Condition>
bool waitFor(Condition done) {
  // A steady clock, so that setting the system time neither shortens nor stretches the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

KeyringSession::KeyringSession(Service service) {
  PrivateBus& bus = PrivateBus::shared();
  mError = bus.error();
  // With `BusOnly` the session ends up without a daemon, and `mKeyring` stays -1.
  if (mError.empty() && service == Service::Keyring) startKeyring();
}

KeyringSession::~KeyringSession() {
  stopKeyring();
}

void KeyringSession::startKeyring() {
  mFolder = makeFolder("marquo-keyring");
  const fs::path home = mFolder / "home";
  const fs::path runtime = mFolder / "run";
  std::error_code made;
  fs::create_directories(home / ".local" / "share", made);
  fs::create_directories(runtime, made);
  // The XDG rules want the runtime directory open to its owner alone, whatever the umask left.
  chmod(runtime.c_str(), 0700);
  const char* path = std::getenv("PATH");
  // The whole environment of the daemon: with home and data folders in `mFolder`, it does not
  // touch the user's own keyrings.
  const std::vector<std::string> environment = {
      variable("HOME", home),
      variable("XDG_DATA_HOME", home / ".local" / "share"),
      variable("XDG_CONFIG_HOME", home / ".config"),
      variable("XDG_RUNTIME_DIR", runtime),
      "DBUS_SESSION_BUS_ADDRESS=" + PrivateBus::shared().address(),
      std::string("PATH=") + (path ? path : "/usr/bin:/bin"),
  };
  int passwordPipe[2];
  // Close-on-exec matters here: a daemon that inherited the write end would keep its own input
  // open and wait for an end that does not come.
  if (pipe2(passwordPipe, O_CLOEXEC) != 0) {
    mError = "pipe2 failed";
    return;
  }
  mKeyring = spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, environment,
                   passwordPipe[0], -1);
  close(passwordPipe[0]);
  // The password unlocks (and first creates) the login keyring; the end of input ends it.
  const ssize_t written = write(passwordPipe[1], PASSWORD, std::char_traits<char>::length(PASSWORD));
  close(passwordPipe[1]);
  if (written < 0) mError = "the keyring password could not be written";
  const bool up = waitFor([&] {
    int status = 0;
    // Stops early when the daemon has exited, as `waitpid` gives 0 only while it runs. The wait
    // can thus succeed without a keyring, so the name is checked once more below.
    return waitpid(mKeyring, &status, WNOHANG) != 0 || PrivateBus::shared().nameOwned(SECRETS_NAME);
  });
  if (!up || !PrivateBus::shared().nameOwned(SECRETS_NAME)) mError = "gnome-keyring-daemon did not come up";
}

void KeyringSession::stopKeyring() {
  secret_service_disconnect();
  if (mKeyring > 0) {
    stopProcess(mKeyring);
    // Without this wait the next session could take the old owner of the name for its own daemon.
    waitFor([] { return !PrivateBus::shared().nameOwned(SECRETS_NAME); });
  }
  std::error_code ignored;
  if (!mFolder.empty()) fs::remove_all(mFolder, ignored);
}

bool KeyringSession::lockDefaultCollection() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (!service) {
    g_error_free(error);
    return false;
  }
  SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, nullptr, &error);
  bool locked = false;
  if (collection) {
    GList* objects = g_list_append(nullptr, collection);
    // The call returns how many objects it locked; the list has one, so 1 is success.
    locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error) == 1;
    g_list_free(objects);
    g_object_unref(collection);
  }
  // A missing default collection can give null without an error, hence the check.
  if (error) g_error_free(error);
  g_object_unref(service);
  return locked;
}

}  // namespace marquo::fakes
