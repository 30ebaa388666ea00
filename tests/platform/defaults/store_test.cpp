/*
 * Exercises a key-value store that keeps its data in a JSON file, with one temporary folder per
 * test. Values are usually written through one store and read through a newly opened one, so that
 * the file and not the writer's held copy is what gets checked. Reads are answered from the held
 * copy, synchronize refreshes it, and a write first takes in what is on disk, which lets several
 * stores and processes share a file. The remaining tests damage or block the file, or change the
 * environment its path comes from, and check both the outcome and the log.
 */
#include "platform/defaults/store.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "tests/scoped_environment.h"
#include "tests/temporary_folder.h"

namespace marquo::defaults {
namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged. A missing file also gives an empty string, so tests that care whether
// the file exists ask that separately.
std::string readText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Replaces what the file held. The folder must exist already, and the stream closes on return, so
// a store opened afterwards sees the complete text.
void writeText(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

// The files in the folder whose names begin with `prefix`.
std::vector<fs::path> filesStartingWith(const fs::path& folder, const std::string& prefix) {
  // Looks at this folder alone, not at those below it, and the order of the result is unspecified.
  // An empty prefix matches every entry, which the tests use to count what a folder holds. A
  // missing folder throws.
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    // Searching backwards from position 0 can match at the very start of the name and nowhere
    // else.
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

class DefaultsStore : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(mFolder.path().empty()); }
  // The marquo folder does not exist when a test begins: a first write has to create it, and tests
  // that plant a file by hand create it themselves.
  fs::path file() const { return mFolder.path() / "marquo" / "studio.pellwick.marquo.saver.json"; }

  testing::TemporaryFolder mFolder;
};

TEST_F(DefaultsStore, EveryKindOfValueComesBackAsItWasWritten) {
  // All 256 byte values, so zero bytes and bytes that are not valid text are covered too.
  Data everyByte;
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<std::uint8_t>(b));
  const struct Case {
    const char* key;
    Value value;
  } cases[] = {
      {"text", Value("Grüße, 안녕 \"quoted\"")},
      {"integer", Value(5)},
      {"integral number", Value(5.0)},
      {"negative number", Value(-0.25)},
      {"largest integer", Value(std::numeric_limits<std::int64_t>::max())},
      {"smallest integer", Value(std::numeric_limits<std::int64_t>::min())},
      {"flag", Value(false)},
      {"bytes", Value(everyByte)},
      {"no bytes", Value(Data{})},
      {"list", Value(Value::List{Value(1), Value(1.5), Value("x"), Value(Data{7})})},
      {"dictionary",
       Value(Value::Dictionary{{"$data", Value("not data")},
                               {"$$twice", Value(2)},
                               {"inner", Value(Value::Dictionary{{"blob", Value(Data{1, 2})}})}})},
  };
  Store writer = Store::atPath(file());
  for (const Case& c : cases) ASSERT_TRUE(writer.set(c.key, c.value)) << c.key;

  // A second store on the same path has nothing held from the writer, so these values must have
  // come through the file.
  const Store reader = Store::atPath(file());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(reader.value(c.key), c.value);
  }
  // Integers and numbers stay apart.
  EXPECT_EQ(reader.integer("integer"), 5);
  // Nothing is converted between the two kinds: 5 is not readable as a number, nor 5.0 as an
  // integer, though they are equal in value.
  EXPECT_EQ(reader.number("integer"), std::nullopt);
  EXPECT_EQ(reader.number("integral number"), 5.0);
  EXPECT_EQ(reader.integer("integral number"), std::nullopt);
  EXPECT_EQ(reader.data("bytes"), everyByte);
  // A value of another kind reads as absent, just like a missing key.
  EXPECT_EQ(reader.string("flag"), std::nullopt);
  EXPECT_EQ(reader.value("missing"), std::nullopt);
}

TEST_F(DefaultsStore, TheFileIsPlainJsonInTheDocumentedForm) {
  Store store = Store::atPath(file());
  ASSERT_TRUE(store.set("count", Value(5)));
  ASSERT_TRUE(store.set("ratio", Value(5.0)));
  ASSERT_TRUE(store.set("look", Value(Data{0x00, 0x01, 0x02})));
  ASSERT_TRUE(store.set("nested", Value(Value::Dictionary{{"$data", Value(true)}})));
  ASSERT_TRUE(store.set("latest", Value("1.2.0")));
  ASSERT_TRUE(store.remove("latest"));

  // The file is parsed without the store, so an error made alike in its writing and its reading
  // cannot cancel out.
  const nlohmann::json read = nlohmann::json::parse(readText(file()));
  EXPECT_TRUE(read.at("count").is_number_integer());
  EXPECT_TRUE(read.at("ratio").is_number_float());
  // Bytes are stored as an object with the single key $data holding base64: 00 01 02 becomes AAEC.
  EXPECT_EQ(read.at("look"), nlohmann::json::parse(R"({"$data": "AAEC"})"));
  // A dictionary's own key that begins with a dollar sign gains one more, so it cannot be taken
  // for the marker of bytes.
  EXPECT_EQ(read.at("nested"), nlohmann::json::parse(R"({"$$data": true})"));
  EXPECT_FALSE(read.contains("latest"));
  // Nothing but the file and its lock file is left in the folder.
  EXPECT_EQ(filesStartingWith(file().parent_path(), "").size(), 2u);
}

TEST_F(DefaultsStore, SynchronizeSeesWhatAnotherStoreWrote) {
  Store preview = Store::atPath(file());
  Store host = Store::atPath(file());
  ASSERT_TRUE(preview.set("look", Value("a")));
  EXPECT_EQ(host.string("look"), std::nullopt);  // reads come from the held copy
  EXPECT_TRUE(host.synchronize());
  EXPECT_EQ(host.string("look"), "a");
  // A write reads the file afresh, so it keeps the other store's key.
  ASSERT_TRUE(host.set("state", Value(1)));
  // The preview store has not synchronized since the host wrote "state", so writing its held copy
  // alone would erase that key.
  ASSERT_TRUE(preview.set("city", Value(2)));
  const Store reader = Store::atPath(file());
  EXPECT_EQ(reader.string("look"), "a");
  EXPECT_EQ(reader.integer("state"), 1);
  EXPECT_EQ(reader.integer("city"), 2);
}

// Two real processes write different keys of one file at the same time.
TEST_F(DefaultsStore, TwoProcessesWritingAtOnceLoseNoKey) {
  // Together the children write 300 keys. Reading the file, changing it and writing it back must
  // be one locked step, or one process would overwrite a key the other had just added.
  constexpr int KEYS = 150;
  const char* prefixes[] = {"preview", "host"};
  std::vector<pid_t> children;
  for (const char* prefix : prefixes) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The store is opened after the fork, so the two processes share no store object.
      Store store = Store::atPath(file());
      int failures = 0;
      for (int i = 0; i < KEYS; ++i) {
        const std::string key = std::string(prefix) + "." + std::to_string(i);
        if (!store.set(key, Value(static_cast<std::int64_t>(i)))) ++failures;
      }
      // Leaving with _exit skips destructors and the rest of the test run, so the child neither
      // deletes the temporary folder nor reports results of its own. The exit status is how its
      // failures reach the parent.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    // Both children must have finished before the file is read below.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const Store reader = Store::atPath(file());
  for (const char* prefix : prefixes) {
    for (int i = 0; i < KEYS; ++i) {
      const std::string key = std::string(prefix) + "." + std::to_string(i);
      EXPECT_EQ(reader.integer(key), i) << key;
    }
  }
}

TEST_F(DefaultsStore, ACorruptFileReadsAsEmptyAndIsKeptAside) {
  // An object cut short, an array, an empty file and a bare string. The array and the string are
  // valid JSON, but the top level has to be an object.
  const char* corrupt[] = {"{\"look\": \"cut sh", "[1, 2]", "", "\"text\""};
  fs::create_directories(file().parent_path());
  std::vector<std::string> written;
  for (const char* text : corrupt) {
    SCOPED_TRACE(text);
    writeText(file(), text);
    written.push_back(text);
    // The capture is in place before the store opens, so the error is caught whichever call reads
    // the file.
    log::Capture capture;
    Store store = Store::atPath(file());
    EXPECT_EQ(store.value("look"), std::nullopt);
    EXPECT_TRUE(store.synchronize());  // the corrupt file is aside now: a missing file is fine
    EXPECT_FALSE(fs::exists(file()));
    ASSERT_FALSE(capture.entries().empty());
    EXPECT_EQ(capture.entries().front().level, log::Level::Error);
  }
  // Every corrupt file is kept under a name of its own, byte for byte.
  const std::vector<fs::path> aside =
      filesStartingWith(file().parent_path(), file().filename().string() + ".corrupt-");
  ASSERT_EQ(aside.size(), written.size());
  std::vector<std::string> kept;
  for (const fs::path& path : aside) kept.push_back(readText(path));
  // Neither the names nor the folder's order tells which file came first, so both lists are sorted
  // before they are compared.
  std::sort(kept.begin(), kept.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(kept, written);

  // The next write starts a new file and leaves the kept ones alone.
  Store store = Store::atPath(file());
  ASSERT_TRUE(store.set("look", Value("fresh")));
  EXPECT_EQ(Store::atPath(file()).string("look"), "fresh");
  EXPECT_EQ(filesStartingWith(file().parent_path(), file().filename().string() + ".corrupt-").size(),
            aside.size());
}

TEST_F(DefaultsStore, MembersInNoKnownFormAreAbsentButKept) {
  fs::create_directories(file().parent_path());
  // A null and a $data text that is not base64 have no matching kind of value. They read as
  // absent, but a later write of another key must carry them over unchanged.
  writeText(file(), R"({"gap": null, "bad data": {"$data": "%%%"}, "kept": 1})");
  Store store = Store::atPath(file());
  EXPECT_EQ(store.value("gap"), std::nullopt);
  EXPECT_EQ(store.value("bad data"), std::nullopt);
  ASSERT_TRUE(store.set("new", Value(2)));
  const nlohmann::json read = nlohmann::json::parse(readText(file()));
  EXPECT_TRUE(read.at("gap").is_null());
  EXPECT_EQ(read.at("bad data").at("$data"), "%%%");
  EXPECT_EQ(read.at("kept"), 1);
}

TEST_F(DefaultsStore, RefusesNumbersJsonCannotHold) {
  Store store = Store::atPath(file());
  log::Capture capture;
  EXPECT_FALSE(store.set("x", Value(std::nan(""))));
  // The check reaches into lists: one infinite element refuses the whole value.
  EXPECT_FALSE(store.set("y", Value(Value::List{Value(HUGE_VAL)})));
  // A refused value is not held in memory either, unlike one whose write to disk fails.
  EXPECT_EQ(store.value("x"), std::nullopt);
  EXPECT_FALSE(fs::exists(file()));
  // One log entry for each of the two refusals.
  EXPECT_EQ(capture.entries().size(), 2u);
}

TEST_F(DefaultsStore, AWriteThatFailsSaysSoAndKeepsTheValueForThisProcess) {
  // The folder cannot be made: a plain file stands where it would go.
  writeText(mFolder.path() / "marquo", "not a folder");
  Store store = Store::atPath(file());
  log::Capture capture;
  EXPECT_FALSE(store.set("look", Value("a")));
  // The held copy takes the value although the write failed, so this process goes on seeing its
  // own setting.
  EXPECT_EQ(store.string("look"), "a");
  EXPECT_FALSE(capture.entries().empty());
}

TEST_F(DefaultsStore, AFileThatCannotBeReadKeepsTheHeldCopy) {
  Store store = Store::atPath(file());
  ASSERT_TRUE(store.set("look", Value("kept")));
  // A folder now stands where the file was: reading it fails.
  fs::remove(file());
  fs::create_directory(file());
  log::Capture capture;
  EXPECT_FALSE(store.synchronize());
  EXPECT_EQ(store.string("look"), "kept");
  // A write needs the current contents first. As they cannot be read, it fails and leaves what
  // stands at the path alone.
  EXPECT_FALSE(store.set("other", Value(1)));
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_FALSE(capture.entries().empty());
}

TEST_F(DefaultsStore, TheStandardPathFollowsTheConfigFolder) {
  testing::ScopedEnvironment environment;
  environment.set("HOME", mFolder.path().string());
  environment.set("XDG_CONFIG_HOME", std::nullopt);
  // With XDG_CONFIG_HOME unset, the path falls back to .config under HOME.
  EXPECT_EQ(Store::standardPath("studio.pellwick.marquo.saver"),
            mFolder.path() / ".config/marquo/studio.pellwick.marquo.saver.json");
  environment.set("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
  EXPECT_EQ(Store::standardPath("m"), mFolder.path() / ".config/marquo/m.json");
  environment.set("XDG_CONFIG_HOME", (mFolder.path() / "config").string());
  EXPECT_EQ(Store::standardPath("m"), mFolder.path() / "config/marquo/m.json");

  // A store opened by module name writes to the standard path for the environment of that moment.
  Store store("m");
  ASSERT_TRUE(store.set("k", Value(true)));
  EXPECT_TRUE(fs::exists(mFolder.path() / "config/marquo/m.json"));
}

TEST_F(DefaultsStore, ModuleNamesThatCouldLeaveTheFolderAreRefused) {
  testing::ScopedEnvironment environment;
  environment.set("XDG_CONFIG_HOME", mFolder.path().string());
  log::Capture capture;
  for (const char* module : {"", "../escape", "a/b", ".hidden", "with space"}) {
    SCOPED_TRACE(module);
    EXPECT_EQ(Store::standardPath(module), std::nullopt);
    // Without a path the store still constructs, but it refuses the write and holds nothing.
    Store store(module);
    EXPECT_FALSE(store.set("k", Value(1)));
    EXPECT_EQ(store.value("k"), std::nullopt);
  }
  // Not even the marquo folder was created.
  EXPECT_EQ(filesStartingWith(mFolder.path(), "").size(), 0u);
}

}  // namespace
}  // namespace marquo::defaults
