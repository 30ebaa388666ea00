/*
 * Sets up and drives one link under test against loopback servers, a temporary defaults file and
 * recording neighbours. SetUp starts the servers and creates the store and vault; a test then
 * stores a state, scripts answers and calls make, in that order, since the link reads its state
 * when it is made. Afterwards settle and awaitRequests run the event loop until the link has got
 * far enough, and seen and defaultsText show what it sent and what it wrote.
 */
#include "tests/saver/link/link_fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/json/base64.h"
#include "tests/fakes/event_loop.h"

namespace marquo::testing {

LinkFixture::LinkFixture() = default;
LinkFixture::~LinkFixture() {
  // The link goes first because it works on the store whose folder is removed next. The error_code
  // overload keeps a failed removal from throwing out of the destructor.
  link.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void LinkFixture::SetUp() {
  ASSERT_TRUE(service.start());
  ASSERT_TRUE(site.start());
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Process id and test name together keep tests running in parallel out of each other's folder.
  // Process ids get reused, so a leftover folder is removed before the new one is created.
  folder = std::filesystem::temp_directory_path() /
           ("marquo-link-" + std::to_string(getpid()) + "-" + test->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  store = std::make_unique<defaults::Store>(
      defaults::Store::atPath(folder / "studio.pellwick.marquo.saver.json"));
  vault = std::make_unique<TokenVault>(keyring, "studio.pellwick.marquo.saver",
                                       log::Logger("studio.pellwick.marquo.saver", "link"));
}

// Evaluated on each make, so a test must change api or requestSeconds before that call for it to
// take effect.
LinkConfig LinkFixture::config() const {
  LinkConfig made;
  made.api = api.value_or(service.baseAddress() + "/marquo");
  made.versionFile = site.baseAddress() + "/dl/marquo/version.json";
  made.versionFileSource = LinkConfig::VersionFileSource::Environment;
  made.downloadPage = service.baseAddress() + "/apps/marquo";
  made.version = VERSION;
  made.trustedAuthorityPem = service.authorityPem();
  made.requestSeconds = requestSeconds;
  return made;
}

Link& LinkFixture::make() {
  return make(hub);
}

Link& LinkFixture::make(HubChannel& channel, BackOff::Random random) {
  // Without this the new link would be constructed while the old one still held the same loop,
  // store and channel, as the assignment destroys the old one last.
  link.reset();
  link = std::make_unique<Link>(Link::Parts{loop, *store, *vault, http, engine, channel, weather, centre,
                                            config(), [] { return "en"; }},
                                std::move(random));
  return *link;
}

// Without a token the vault is left as it is, not emptied. A failed assertion returns from this
// helper only; the calling test carries on.
void LinkFixture::storeState(const std::string& stateJson, const std::optional<std::string>& token) {
  ASSERT_TRUE(store->set("state", defaults::Value(defaults::Data(stateJson.begin(), stateJson.end()))));
  if (token) {
    ASSERT_TRUE(vault->keep(token));
  }
}

void LinkFixture::storePaired(std::int64_t rev) {
  // The body is Base64 for {"id":"b1"}. The token goes to the vault and not into this text.
  storeState(R"({"linked":true,"rev":)" + std::to_string(rev) +
                 R"(,"docs":{"b1":{"kind":"block","body":"eyJpZCI6ImIxIn0="}},"codeUntil":0})",
             TOKEN);
}

void LinkFixture::settle() {
  ASSERT_TRUE(fakes::spinUntil([&] { return !link->busy(); }));
}

void LinkFixture::awaitRequests(std::size_t count) {
  // Counts requests since the service started, so a test waiting for further ones must add those
  // already seen.
  ASSERT_TRUE(fakes::spinUntil([&] { return service.requests().size() >= count; }));
}

std::vector<std::string> LinkFixture::seen() const {
  std::vector<std::string> lines;
  for (const fakes::RecordedRequest& request : service.requests()) {
    // 7 is the length of "/marquo": "/marquo/api/v1/sync" becomes "/api/v1/sync", and a path
    // without the prefix stays whole.
    std::string path = request.path.starts_with("/marquo") ? request.path.substr(7) : request.path;
    lines.push_back(request.method + " " + path + (request.query.empty() ? "" : "?" + request.query));
  }
  return lines;
}

std::string LinkFixture::defaultsText() const {
  std::ifstream file(store->path());
  std::stringstream text;
  text << file.rdbuf();
  // Bytes are kept as Base64 in the file: add every value's decoded bytes to the text.
  std::string all = text.str();
  const std::optional<json::Value> members = json::parseValue(all);
  // A file that is missing or is not a JSON object still yields its raw text, so a search in it
  // keeps working.
  if (!members || !members->is_object()) return all;
  for (const auto& [key, value] : members->items()) {
    if (!value.is_object() || !value.contains("$data") || !value["$data"].is_string()) continue;
    const auto bytes = json::decodeBase64(value["$data"].get<std::string>());
    // Lets a test find a string, such as a token, that the file holds only in encoded form. One
    // layer is undone: document bodies inside the state remain Base64.
    if (bytes) all += "\n" + std::string(bytes->begin(), bytes->end());
  }
  return all;
}

void LinkFixture::always(const std::string& method, const std::string& path, int status,
                         const std::string& body) {
  service.answerAlways(method, "/marquo" + path, fakes::Answer{status, body, {}});
}

void LinkFixture::once(const std::string& method, const std::string& path, int status,
                       const std::string& body) {
  service.answer(method, "/marquo" + path, fakes::Answer{status, body, {}});
}

// Matches storePaired's default: the same rev 3 with no documents, and an appVersion equal to
// VERSION.
void LinkFixture::answerPairedDevice() {
  always("GET", "/api/v1/device", 200, R"({"device":{"linked":true,"appVersion":"1.0.0"}})");
  always("GET", "/api/v1/sync", 200, R"({"documents":[],"rev":3})");
  always("PATCH", "/api/v1/device", 200, "{}");
}

}  // namespace marquo::testing
