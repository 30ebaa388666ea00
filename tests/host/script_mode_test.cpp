// Script mode runs call orders the host's own modes never make, on fake surfaces: a view freed
// while it still draws is halted on its way out, so sound, engine and link all stop; a script
// with a line that is not a call runs nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/host/host_run.h"

// Xlib last: its macros clash with C++ names.
#include "tests/fakes/x_server.h"

namespace marquo {
namespace {

using namespace std::chrono_literals;

struct ScriptCase {
  const char* name;
  const char* script;
  int status;
  std::vector<std::string> trace;
  const char* error;  // part of what the host writes to stderr; empty: anything
};

TEST(UiHostScript, RunsAnyCallOrderAndRefusesAScriptThatIsNotOne) {
  fakes::XServer server(140, "800x600x24");
  ASSERT_NE(server.display, nullptr) << "Xvfb did not start";
  const ScriptCase cases[] = {
      {"freed while drawing",
       "make A 640x400\nwindow A\nstart A\nframe A\nwait 0.5\nfree A\n",
       0,
       {"link start", "engine start", "sound start", "sound stop", "engine stop", "link stop"},
       ""},
      {"preview stopped, then a screen freed without a stop",
       "make P 320x200 preview\nmake A 640x400\nwindow P\nwindow A\nstart P\nstart A\nstop P\nsheet A\nfree "
       "A\nfree P\n",
       0,
       {"link start", "engine start", "sound start", "sound stop", "engine stop", "link stop"},
       ""},
      {"not a script", "make A 640x400\n# a comment\nstart B\n", 2, {}, "line 3: no view named B"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = ::testing::TempDir() + "marquo-script.txt";
    std::ofstream(file) << c.script;
    test::HostRun host(server.name, {"--script", file});
    const auto status = host.wait(60s);
    ASSERT_TRUE(status.has_value()) << host.errors();
    EXPECT_EQ(*status, c.status) << host.errors();
    EXPECT_EQ(host.trace(), c.trace);
    EXPECT_NE(host.errors().find(c.error), std::string::npos) << host.errors();
    EXPECT_EQ(host.sessionProcesses(), 0);
  }
}

}  // namespace
}  // namespace marquo
