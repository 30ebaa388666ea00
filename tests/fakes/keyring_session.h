#pragma once
// A private keyring for tests: a session bus of this process's own (dbus-daemon, started once
// a process and stopped at exit) and, for each `KeyringSession`, a fresh gnome-keyring-daemon
// with its own home, whose login keyring it creates and unlocks with a password given on
// standard input. No DISPLAY reaches the daemons, so nothing can prompt.
//
// The first session points DBUS_SESSION_BUS_ADDRESS of this process at the private bus; it
// must come before anything in the process talks to a session bus. Each session waits until
// the keyring owns "org.freedesktop.secrets" before it is handed out, and on destruction stops
// its daemon, waits until the name is gone and drops libsecret's cached connection, so the
// next session starts clean. Every process started is stopped, also when the test program
// dies (they get SIGTERM with it).
#include <sys/types.h>
#include <filesystem>
#include <string>

namespace marquo::fakes {

class KeyringSession {
 public:
  // Which daemons run: the keyring on the bus, or the bus alone (no Secret Service).
  enum class Service { Keyring, BusOnly };

  explicit KeyringSession(Service service = Service::Keyring);
  ~KeyringSession();
  KeyringSession(const KeyringSession&) = delete;
  KeyringSession& operator=(const KeyringSession&) = delete;

  // Empty when the session is up; else what went wrong.
  const std::string& error() const { return mError; }
  // Locks the default collection through the Secret Service, as the screen lock would.
  bool lockDefaultCollection();

 private:
  void startKeyring();
  void stopKeyring();

  std::filesystem::path mFolder;
  pid_t mKeyring = -1;
  std::string mError;
};

}  // namespace marquo::fakes
