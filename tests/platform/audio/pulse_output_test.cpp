// The device output against a real PulseAudio daemon: a private one, started here with a null
// sink, whose monitor `parec` records. The sink plays in real time, so the clip is short and
// every wait is bounded.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/device_output.h"
#include "tests/scoped_environment.h"
#include "tests/temporary_folder.h"

// POSIX leaves this declaration to the program. Child passes it on, so variables set through
// mEnvironment reach the programs it starts.
extern char** environ;

namespace marquo {
namespace {

// Waits until `done` holds, checking every few milliseconds, for at most `seconds`.
bool within(double seconds, const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is checked before the clock, so one that already holds succeeds whatever the
  // limit.
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A program started with an argument vector and the current environment, its output written
// to a file; ended and reaped when the object goes.
class Child {
 public:
  // Taken by value because argv needs writable char pointers; the strings live until the spawn
  // call has returned, which is as long as they are needed.
  Child(std::vector<std::string> arguments, const std::filesystem::path& output) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (output.string() + ".err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawnp looks the program up in PATH. On failure the pid is unspecified, so -1 is set
    // to mark that there is no child.
    if (posix_spawnp(&mPid, argv[0], &actions, nullptr, argv.data(), environ) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { end(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return mPid > 0; }
  void end() {
    // Makes a second call do nothing, as when the destructor follows an explicit end. It also
    // keeps -1 from kill, where it would mean every process the user may signal.
    if (mPid <= 0) return;
    kill(mPid, SIGTERM);
    // waitpid here also reaps the child, so an exit in time leaves no zombie. After 5 seconds
    // comes SIGKILL, which can't be caught or ignored, so the blocking wait can end.
    if (!within(5, [&] { return waitpid(mPid, nullptr, WNOHANG) == mPid; })) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
    mPid = -1;
  }

 private:
  pid_t mPid = -1;
};

class AudioPulseOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(mFolder.path().empty());
    std::filesystem::create_directories(mFolder.path() / "home");
    std::filesystem::create_directories(mFolder.path() / "run");
    mSocket = mFolder.path() / "native";
    std::ofstream(mFolder.path() / "null.pa")
        << "load-module module-null-sink sink_name=testsink rate=48000 channels=2 norewinds=1\n"
        << "set-default-sink testsink\n"
        << "load-module module-native-protocol-unix socket=" << mSocket.string() << " auth-anonymous=1\n";
    // The environment must be changed before the daemon is spawned, because the child gets its
    // copy at that moment.
    mEnvironment.set("HOME", (mFolder.path() / "home").string());
    mEnvironment.set("XDG_RUNTIME_DIR", (mFolder.path() / "run").string());
    mEnvironment.set("PULSE_SERVER", "unix:" + mSocket.string());
    mDaemon = std::make_unique<Child>(
        std::vector<std::string>{"pulseaudio", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
                                 "-n", "-F", (mFolder.path() / "null.pa").string(), "--disable-shm=yes"},
        mFolder.path() / "daemon.log");
    ASSERT_TRUE(mDaemon->started());
    ASSERT_TRUE(within(20, [&] { return std::filesystem::exists(mSocket); })) << "the daemon made no socket";
  }

  // Destruction runs in reverse: mDaemon ends first, then mEnvironment goes, and the folder with
  // the socket and logs goes last.
  testing::TemporaryFolder mFolder;
  testing::ScopedEnvironment mEnvironment;
  std::filesystem::path mSocket;
  std::unique_ptr<Child> mDaemon;
};

TEST_F(AudioPulseOutput, AVoiceMixedOnTheDeviceArrivesAtTheSinkWhole) {
  const std::filesystem::path capture = mFolder.path() / "capture.raw";
  Child recorder(
      {"parec", "-d", "testsink.monitor", "--format=float32le", "--rate=48000", "--channels=2", "--raw"},
      capture);
  ASSERT_TRUE(recorder.started());
  // Bytes in the file show that recording has begun; a clip started earlier could lose its first
  // frames, and the count below would fall short.
  ASSERT_TRUE(within(20, [&] {
    return std::filesystem::exists(capture) && std::filesystem::file_size(capture) > 0;
  })) << "parec recorded nothing";

  audio::DeviceOutput output(48000, 2);
  ASSERT_TRUE(within(20, [&] { return output.backend() != audio::Output::Backend::Connecting; }));
  ASSERT_EQ(output.backend(), audio::Output::Backend::Pulse);
  auto clip = std::make_shared<audio::Pcm>();
  clip->rate = 48000;
  clip->channels = 2;
  clip->samples.assign(2 * 14400, 0.25f);  // 0.3 s
  audio::Mixer& mixer = output.mixer();
  const auto voice = mixer.add(clip);
  // The start lies 0.1 s ahead of the clock so that it isn't already past when the mixer gets it.
  // The wait below runs to start + 0.9, which is 0.6 s beyond the clip's end at start + 0.3.
  const double start = mixer.seconds() + 0.1;
  mixer.start(voice, start);
  // The clip's end, and the server's buffer behind it, have passed the device.
  ASSERT_TRUE(within(20, [&] { return mixer.seconds() > start + 0.9; }));
  EXPECT_FALSE(mixer.sounding(voice));
  // Ended before the file is read, so the recording no longer grows.
  recorder.end();

  std::ifstream in(capture, std::ios::binary);
  std::vector<float> samples;
  float value = 0;
  while (in.read(reinterpret_cast<char*>(&value), sizeof value)) samples.push_back(value);
  std::size_t heard = 0;
  // Frames are counted wherever they lie, since the silence before the clip has no fixed length.
  // Both channels must be within 0.001 of 0.25.
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
    if (std::fabs(samples[i] - 0.25f) < 1e-3f && std::fabs(samples[i + 1] - 0.25f) < 1e-3f) ++heard;
  }
  EXPECT_EQ(heard, 14400u) << "of " << samples.size() / 2 << " frames recorded";
}

TEST_F(AudioPulseOutput, WithoutAServerTheOutputGoesOnAsANullOutput) {
  // Replaces the address from SetUp; the daemon still runs, but nothing listens at this path.
  mEnvironment.set("PULSE_SERVER", "unix:" + (mFolder.path() / "absent").string());
  audio::DeviceOutput output(48000, 2);
  ASSERT_TRUE(within(20, [&] { return output.backend() != audio::Output::Backend::Connecting; }));
  EXPECT_EQ(output.backend(), audio::Output::Backend::Null);
  const std::uint64_t before = output.mixer().frames();
  EXPECT_TRUE(within(20, [&] { return output.mixer().frames() > before; }))
      << "the null output's clock stands";
}

}  // namespace
}  // namespace marquo
