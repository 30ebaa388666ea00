// The installer program end to end: run in a fresh home on a private Xvfb, in German, with the
// location refused and the wallpaper asked for at once, every program it would start recorded;
// then the screen-saver host, started from that home, finds the installed saver through the
// store and lights its board.
#include <fcntl.h>
#include <libheif/heif.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "installer/install/selection.h"
#include "platform/draw/bitmap.h"
#include "platform/image/png.h"
#include "tests/fakes/plistlib.h"
#include "tests/host/host_run.h"
#include "tests/installer/install_fixture.h"
#include "tests/temporary_folder.h"

// Xlib last: its macros clash with C++ names.
#include "tests/fakes/x_server.h"
#include "tests/host/screen_probe.h"

namespace marquo::installer {
namespace {

using namespace std::chrono_literals;

// A file that cannot be opened gives empty text rather than an error, so the polling below may
// read a log before the installer has created it. Reading to the end of the stream asks for no
// file size, which also suits files under /proc.
std::string readText(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

// Every file below `root` (links as their target's text) by its path relative to `root`.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  // Folders get no entry, so a new empty folder does not count as a change when two snapshots are
  // compared.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    if (entry.is_symlink()) {
      files[name] = "link:" + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[name] = readText(entry.path());
    }
  }
  return files;
}

// The installer program, started with only `environment` (and PATH) in its environment, its
// standard error in `log`.
pid_t startInstaller(const std::vector<std::string>& environment, const fs::path& log) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The kernel kills the installer if the test dies first, so a crashed run leaves no orphan
    // behind. The setting is made after the fork, since children do not inherit it, and it
    // survives execve.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int errors = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Both output streams share one log, which the test polls for the result line and prints when
    // a check fails. If the log cannot be opened, the child keeps the streams it inherited.
    if (errors >= 0) dup2(errors, STDERR_FILENO);
    if (errors >= 0) dup2(errors, STDOUT_FILENO);
    // execve wants a null-terminated array of pointers. They borrow the strings in `environment`,
    // which live in the child's copy of memory until the new program replaces it. PATH is not
    // added here; the caller has to pass it.
    std::vector<char*> variables;
    for (const std::string& variable : environment) variables.push_back(const_cast<char*>(variable.c_str()));
    variables.push_back(nullptr);
    char* argv[] = {const_cast<char*>(MARQUO_INSTALLER_PROGRAM), nullptr};
    execve(MARQUO_INSTALLER_PROGRAM, argv, variables.data());
    // Reached only when execve fails. _exit skips the exit handlers and buffered output copied
    // from the test process, and the parent sees the 127 only once it collects the status.
    _exit(127);
  }
  return pid;
}

// Asks the window titled `title` to close, as the window manager's close button does.
bool closeWindow(Display* display, const std::string& title) {
  // Only direct children of the root window are searched. That finds the installer's window as
  // long as no window manager puts it inside a frame of its own.
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
  bool sent = false;
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom remove = XInternAtom(display, "WM_DELETE_WINDOW", False);
  for (unsigned index = 0; index < count && !sent; ++index) {
    char* name = nullptr;
    if (XFetchName(display, children[index], &name) && name != nullptr) {
      if (title == name) {
        XEvent event{};
        // A WM_PROTOCOLS message carries the wanted protocol in the first slot and a time in the
        // second. Sent with an empty event mask, it goes to the client that created the window,
        // which can then shut down in its normal way, so its exit status means something.
        event.xclient.type = ClientMessage;
        event.xclient.window = children[index];
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(remove);
        event.xclient.data.l[1] = CurrentTime;
        sent = XSendEvent(display, children[index], False, NoEventMask, &event) != 0;
      }
      XFree(name);
    }
  }
  if (children != nullptr) XFree(children);
  // Pushes the event out to the server and waits until it has been handled. The caller goes on to
  // poll waitpid, which would never flush Xlib's own queue.
  XSync(display, False);
  return sent;
}

// The screen as a PNG file, for people to look at.
void writeScreen(Display* display, const fs::path& file) {
  const Screen* screen = DefaultScreenOfDisplay(display);
  XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(screen->width),
                            static_cast<unsigned>(screen->height), AllPlanes, ZPixmap);
  // In a helper this ends only writeScreen; the calling test records the failure and carries on.
  ASSERT_NE(image, nullptr);
  draw::Bitmap bitmap(screen->width, screen->height);
  for (int y = 0; y < screen->height; ++y) {
    for (int x = 0; x < screen->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // Four bytes per pixel, row after row without padding: at width 640, x = 2 and y = 1 start
      // at byte (640 + 2) * 4 = 2568.
      std::uint8_t* out =
          bitmap.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(screen->width) +
                           static_cast<std::size_t>(x)) *
                              4;
      // Assumes the usual 24-bit layout with red in the high byte: 0x336699 gives 0x33, 0x66 and
      // 0x99. The screen has no alpha to copy, so each pixel is made opaque.
      out[0] = static_cast<std::uint8_t>((pixel >> 16) & 0xff);
      out[1] = static_cast<std::uint8_t>((pixel >> 8) & 0xff);
      out[2] = static_cast<std::uint8_t>(pixel & 0xff);
      out[3] = 255;
    }
  }
  XDestroyImage(image);
  EXPECT_TRUE(image::writePng(bitmap, file));
}

// What libheif finds in the picture: the number of top-level images, and per image whether it
// is the primary one and whether it carries XMP.
struct Heic {
  // The two lists run in parallel, one entry per image in the order libheif lists them. An
  // unreadable file leaves the count at 0 and both lists empty, so the expectations fail without a
  // crash.
  int images = 0;
  std::vector<bool> primary;
  std::vector<bool> xmp;
};

Heic readHeic(const fs::path& file) {
  Heic got;
  heif_context* context = heif_context_alloc();
  if (heif_context_read_from_file(context, file.c_str(), nullptr).code == heif_error_Ok) {
    got.images = heif_context_get_number_of_top_level_images(context);
    std::vector<heif_item_id> ids(static_cast<std::size_t>(got.images));
    heif_context_get_list_of_top_level_image_IDs(context, ids.data(), got.images);
    heif_item_id primary = 0;
    heif_context_get_primary_image_ID(context, &primary);
    for (const heif_item_id id : ids) {
      heif_image_handle* handle = nullptr;
      heif_context_get_image_handle(context, id, &handle);
      got.primary.push_back(id == primary);
      // Any metadata block of type "mime" counts as XMP here; its content is not looked at.
      got.xmp.push_back(heif_image_handle_get_number_of_metadata_blocks(handle, "mime") > 0);
      heif_image_handle_release(handle);
    }
  }
  heif_context_free(context);
  return got;
}

// The store's facts as plistlib reads them: the unknown key kept, the idle choice's provider
// and module, and each Space's desktop on the screen "screen" with its picture's address.
constexpr const char* STORE_FACTS = R"(
import json, plistlib, sys
store = plistlib.load(open(sys.argv[1], 'rb'))
fixture = plistlib.load(open(sys.argv[2], 'rb'))
def choice(entry, kind):
    made = entry[kind]['Content']['Choices'][0]
    return made['Provider'], plistlib.loads(made['Configuration'])
provider, configuration = choice(store['AllSpacesAndDisplays'], 'Idle')
desktops = {}
for space, entry in store['Spaces'].items():
    screen = entry.get('Displays', {}).get('screen')
    if screen and 'Desktop' in screen:
        kind, picture = choice(screen, 'Desktop')
        desktops[space] = [kind, picture['type'], picture['url']['relative']]
print(json.dumps({'telemetry': store['Telemetry'] == fixture['Telemetry'],
                  'idle': [provider, configuration['module']['relative']], 'desktops': desktops}))
)";

// The kernel lists the file behind each mapping, so a loaded library shows up by its path. It
// lists the resolved path, so `path` must not run through links. A process that has gone gives
// empty text and therefore false.
bool mapsHold(pid_t pid, const std::string& path) {
  return readText("/proc/" + std::to_string(pid) + "/maps").find(path) != std::string::npos;
}

// The steps build on each other: the home is filled and recorded, the installer runs and is
// closed, and only then are the files compared, so nothing is still writing. The host comes last
// because it needs both the finished home and a screen without the installer's window.
TEST(UiInstallerRun, InstallsSelectsAndSetsTheWallpaperInAFreshHomeAndTheHostShowsTheInstalledSaver) {
  testing::TemporaryFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const fs::path home = folder.path() / "home";
  const fs::path store = home / "Library/Application Support/com.apple.wallpaper/Store/Index.plist";
  const fs::path saver = home / "Library/Screen Savers/Marquo.saver";
  const fs::path marquo = home / "Library/Application Support/Marquo";
  writeBytes(store, fileBytes(fixtureStore()));
  writeBytes(home / "Library/Preferences/com.apple.spaces.plist",
             fileBytes(fs::path(MARQUO_SOURCE_DIR) / "tests/fixtures/installer/spaces.xml"));
  // Leftovers of an earlier install: Info.plist must be overwritten and stale.so must vanish,
  // which tells a replaced bundle from one that was merely copied over.
  writeText(saver / "Contents/Info.plist", "stale\n");
  writeText(saver / "Contents/MacOS/stale.so", "stale\n");
  // Taken after the last seeding and before the installer starts, so that later differences are
  // the installer's. The log, the call record and the runtime, cache and config folders lie beside
  // `home` and stay out of the comparison.
  const std::map<std::string, std::string> before = snapshot(home);
  const fs::path runtime = folder.path() / "runtime";
  fs::create_directories(runtime);
  // The XDG rules want the runtime folder open to its owner only, while create_directories leaves
  // the mode to the umask.
  chmod(runtime.c_str(), 0700);

  fakes::XServer server(600, "640x400x24");
  ASSERT_NE(server.display, nullptr) << "Xvfb did not start";
  const fs::path log = folder.path() / "installer.log";
  // Each recorded program becomes one line, with a tab before its argument. The whole text is
  // compared further down, so an extra start or a different order fails as well.
  const fs::path calls = folder.path() / "calls.txt";
  const char* path = std::getenv("PATH");
  const pid_t installer = startInstaller(
      {"HOME=" + home.string(), "PATH=" + std::string(path ? path : "/usr/bin:/bin"),
       "DISPLAY=" + server.name, "XDG_RUNTIME_DIR=" + runtime.string(),
       "XDG_CACHE_HOME=" + (folder.path() / "cache").string(),
       "XDG_CONFIG_HOME=" + (folder.path() / "config").string(),
       "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/marquo-test-bus", "QT_QPA_PLATFORM=xcb",
       "LP_NUM_THREADS=2", "MARQUO_LOG_STDERR=1", "MARQUO_LANG=de", "MARQUO_LOCATION=deny",
       "MARQUO_WALLPAPER=1", "MARQUO_RECORD_PROCESSES=" + calls.string()},
      log);
  ASSERT_GT(installer, 0);
  // Waiting for either ending lets a failed run stop the wait at once instead of using up the 180
  // seconds. The two assertions that follow then tell a timeout from a reported failure.
  const bool ended = test::pollUntil(180s, [&] {
    const std::string text = readText(log);
    return text.find("Marquo wallpaper: done in") != std::string::npos ||
           text.find("Marquo wallpaper: FAILED in") != std::string::npos;
  });
  ASSERT_TRUE(ended) << readText(log);
  ASSERT_NE(readText(log).find("Marquo wallpaper: done in"), std::string::npos) << readText(log);
  // The preview comes 1.5 s after the wallpaper step.
  EXPECT_TRUE(test::pollUntil(30s, [&] { return readText(calls).find("--engine") != std::string::npos; }));
  writeScreen(server.display, fs::path(MARQUO_BINARY_DIR) / "installer-de.png");

  // Closing the window ends the program.
  ASSERT_TRUE(closeWindow(server.display, "Marquo!"));
  // WNOHANG keeps the poll from blocking. If the program does not quit in time, it is killed and
  // collected with a blocking waitpid; the comma keeps both calls under the `if`.
  int status = -1;
  const bool quit = test::pollUntil(30s, [&] { return waitpid(installer, &status, WNOHANG) == installer; });
  if (!quit) kill(installer, SIGKILL), waitpid(installer, &status, 0);
  EXPECT_TRUE(quit && WIFEXITED(status) && WEXITSTATUS(status) == 0) << readText(log);

  // Only the install, the store, its backup, the location file and the picture changed.
  const std::string picture = "Library/Application Support/Marquo/Marquo-Sky-640x400.heic";
  const std::set<std::string> expected = {"Library/Application Support/com.apple.wallpaper/Store/Index.plist",
                                          "Library/Application Support/com.apple.wallpaper/Store/"
                                          "Index.plist.marquo-backup",
                                          "Library/Application Support/Marquo/location.json", picture};
  const std::map<std::string, std::string> after = snapshot(home);
  std::set<std::string> changed;
  // The first loop finds new and altered files, the second finds removed ones. For example,
  // stale.so exists only in `before`, so the second loop adds it.
  for (const auto& [name, bytes] : after) {
    if (!before.contains(name) || before.at(name) != bytes) changed.insert(name);
  }
  for (const auto& [name, bytes] : before) {
    if (!after.contains(name)) changed.insert(name);
  }
  std::set<std::string> outside;
  for (const std::string& name : changed) {
    // The trailing slash limits the exemption to the bundle's contents; a sibling such as
    // "Marquo.saver.tmp" would still be reported.
    if (!name.starts_with("Library/Screen Savers/Marquo.saver/") && !expected.contains(name))
      outside.insert(name);
  }
  EXPECT_EQ(outside, std::set<std::string>{});
  // The opposite direction: an expected file that was left untouched is a failure too.
  for (const std::string& name : expected) EXPECT_TRUE(changed.contains(name)) << name;
  EXPECT_FALSE(fs::exists(saver / "Contents/MacOS/stale.so"));
  EXPECT_EQ(readText(saver / "Contents/Info.plist"),
            readText(fs::path(MARQUO_BINARY_DIR) / "Marquo.saver/Contents/Info.plist"));
  EXPECT_TRUE(fs::is_regular_file(saver / "Contents/MacOS/libMarquoSaver.so"));

  EXPECT_EQ(fileBytes(store.parent_path() / "Index.plist.marquo-backup"), fileBytes(fixtureStore()));
  // Python's plistlib reads the store independently of the installer's own code. The Telemetry
  // comparison happens inside the script because JSON cannot carry the dates and raw data a plist
  // may hold.
  const auto facts = testing::runPython(STORE_FACTS, {store.string(), fixtureStore().string()});
  ASSERT_TRUE(facts.has_value());
  const nlohmann::json read = nlohmann::json::parse(*facts);
  EXPECT_EQ(read["telemetry"], true);
  EXPECT_EQ(read["idle"],
            nlohmann::json::array({"com.apple.wallpaper.choice.screen-saver", Install::fileUrl(saver)}));
  const nlohmann::json desktop = {"com.apple.wallpaper.choice.image", "imageFile",
                                  Install::fileUrl(home / picture)};
  // The outer list becomes a JSON object because each element is a pair starting with a string,
  // while the three strings in `desktop` stay an array. Equality also rules out any further Space
  // with a desktop on that screen.
  EXPECT_EQ(read["desktops"], (nlohmann::json{{"6D2C1F0A-7B4E-4C39-9E61-0F3A2B5C8D71", desktop},
                                              {"A1B2C3D4-0000-4000-8000-000000000002", desktop}}));

  const Heic heic = readHeic(home / picture);
  EXPECT_EQ(heic.images, 8);
  EXPECT_EQ(heic.primary, (std::vector<bool>{true, false, false, false, false, false, false, false}));
  EXPECT_EQ(heic.xmp, (std::vector<bool>{true, false, false, false, false, false, false, false}));
  EXPECT_EQ(readText(marquo / "location.json"), "{\"denied\":true}");
  // Two reloads for the copy and the selection, one for the desktop pictures, one preview.
  EXPECT_EQ(readText(calls),
            "marquo-host\t--reload\nmarquo-host\t--reload\nmarquo-host\t--reload\nmarquo-host\t--engine\n");

  // The host, started from that home, loads the installed saver named by the store.
  test::HostRun host(server.name, {"--engine"}, {{"HOME", home.string()}});
  ASSERT_GT(host.pid(), 0);
  const Window root = DefaultRootWindow(server.display);
  // Declared outside the lambda so that the failure message can show the last measured share.
  double lit = 0;
  EXPECT_TRUE(test::pollUntil(60s,
                              [&] {
                                lit = test::litShare(server.display, root, 0, 0, 640, 400);
                                return lit > 0.004;
                              }))
      << "lit share " << lit << "\n"
      << host.errors();
  // A lit screen alone does not show which copy of the saver is drawing; the mapped path ties it
  // to the one just installed.
  EXPECT_TRUE(mapsHold(host.pid(), (saver / "Contents/MacOS/libMarquoSaver.so").string())) << host.errors();
  host.signal(SIGTERM);
  EXPECT_TRUE(host.wait(30s).has_value()) << host.errors();
}

}  // namespace
}  // namespace marquo::installer
