/*
 * Encodes a sound to an AAC file by running ffmpeg as a child process and feeding it raw samples
 * through a pipe. The child writes to a partial file beside the target, which is renamed only
 * after a clean exit, so a failed encode leaves the target as it was. The order is fixed: spawn,
 * send, close the pipe, wait, then rename.
 */
#include "tools/sounds/encode.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

// POSIX leaves this declaration to the program; it hands our environment to the child.
extern char** environ;

namespace marquo::sounds {
namespace {

// Stereo comes out as L0 R0 L1 R1, the order ffmpeg expects for raw input. All channels must be as
// long as the first.
std::vector<float> interleave(const Sound& sound) {
  std::size_t channels = sound.channels.size(), n = sound.length();
  std::vector<float> out(channels * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t c = 0; c < channels; ++c)
      out[i * channels + c] = static_cast<float>(std::clamp(sound.channels[c][i], -1.0, 1.0));
  return out;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // A pipe may take only part of the data, so the loop advances by what was written and retries
    // after a signal.
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

EncodeResult encodeM4a(const Sound& sound, int kilobitsPerSecond, const std::filesystem::path& ffmpeg,
                       const std::filesystem::path& out) {
  std::filesystem::path partial = out;
  // Appended to the whole name, so "wind.m4a" becomes "wind.m4a.part.m4a"; the ending matters
  // because ffmpeg picks the container from it.
  partial += ".part.m4a";
  std::vector<std::string> args = {ffmpeg.string(),
                                   "-nostdin",
                                   "-v",
                                   "error",
                                   "-y",
                                   "-f",
                                   "f32le",
                                   "-ar",
                                   std::to_string(static_cast<int>(RATE)),
                                   "-ac",
                                   std::to_string(sound.channels.size()),
                                   "-i",
                                   "pipe:0",
                                   "-c:a",
                                   "aac",
                                   "-aac_coder",
                                   "fast",
                                   "-b:a",
                                   std::to_string(kilobitsPerSecond) + "k",
                                   "-map_metadata",
                                   "-1",
                                   "-fflags",
                                   "+bitexact",
                                   "-flags:a",
                                   "+bitexact",
                                   partial.string()};
  std::vector<char*> argv;
  // These pointers reach into args, which must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Close-on-exec: encoders start from several threads at once, and a child that inherited
  // another encoder's write end would keep that encoder's input open, so it never ended.
  // The dup2 onto standard input below clears the flag for the child's own end.
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {false, std::string("pipe: ") + std::strerror(errno)};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[0]);
  // posix_spawn returns its error number instead of setting errno.
  if (spawned != 0) {
    ::close(pipeFds[1]);
    return {false, "cannot run " + ffmpeg.string() + ": " + std::strerror(spawned)};
  }
  std::vector<float> data = interleave(sound);
  bool sent = writeAll(pipeFds[1], reinterpret_cast<const char*>(data.data()), data.size() * sizeof(float));
  ::close(pipeFds[1]);
  // The write end has to be closed before this wait: ffmpeg reads until end of input, so both
  // sides would otherwise wait forever.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A failed send is judged only here, after the child has been reaped, so it leaves no zombie.
  if (!sent || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return {false, "ffmpeg failed on " + out.filename().string()};
  }
  std::error_code error;
  // Both names share a folder, so the rename replaces an existing target in one step.
  std::filesystem::rename(partial, out, error);
  if (error) return {false, "cannot rename " + partial.string() + ": " + error.message()};
  return {true, {}};
}

}  // namespace marquo::sounds
