// The version check: the newest version named by the makers' version file, and the update
// notice built from it.
#include <charconv>
#include <string>
#include <vector>

#include "platform/process/process.h"
#include "saver/link/link.h"

namespace marquo {
namespace {

constexpr double DAY_SECONDS = 86400;
constexpr double VERSION_REQUEST_SECONDS = 10;

// The version file's address, when it may be fetched: an https address, or a plain http one
// when the environment named it (a loopback server in tests).
bool fetchable(const LinkConfig& config) {
  const std::string& address = config.versionFile;
  if (process::isOpenableAddress(address)) return true;
  static constexpr std::string_view PLAIN = "http://";
  return config.versionFileSource == LinkConfig::VersionFileSource::Environment &&
         address.starts_with(PLAIN) && process::isOpenableAddress("https://" + address.substr(PLAIN.size()));
}

std::optional<std::string> textAt(const json::Value& object, const char* key) {
  if (!object.contains(key)) return std::nullopt;
  const json::Value& value = object.at(key);
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

// One piece of a dotted version: a decimal integer with an optional sign; 0 for anything
// else, a number beyond 64 bits included.
std::int64_t pieceNumber(std::string_view piece) {
  if (piece.starts_with('+')) {
    piece.remove_prefix(1);
    if (piece.starts_with('-')) return 0;  // one sign at most
  }
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
  if (error != std::errc() || end != piece.data() + piece.size()) return 0;
  return number;
}

std::vector<std::int64_t> pieces(std::string_view version) {
  std::vector<std::int64_t> numbers;
  while (!version.empty()) {
    const std::size_t dot = version.find('.');
    const std::string_view piece = version.substr(0, dot);
    if (!piece.empty()) numbers.push_back(pieceNumber(piece));
    if (dot == std::string_view::npos) break;
    version.remove_prefix(dot + 1);
  }
  return numbers;
}

}  // namespace

bool Link::newer(std::string_view a, std::string_view than) {
  const std::vector<std::int64_t> left = pieces(a);
  const std::vector<std::int64_t> right = pieces(than);
  for (std::size_t at = 0; at < std::max(left.size(), right.size()); ++at) {
    const std::int64_t mine = at < left.size() ? left[at] : 0;
    const std::int64_t theirs = at < right.size() ? right[at] : 0;
    if (mine != theirs) return mine > theirs;
  }
  return false;
}

void Link::checkVersion() {
  const double started = mLoop.wallSeconds();
  mDefaults.synchronize();
  const double last = mDefaults.number("latestAt").value_or(0);
  // A fetch stored as later than now (the clock was set back since) does not hold the check off.
  if (started - last <= DAY_SECONDS && last <= started) return;
  if (!fetchable(mConfig)) {
    mLog.error("version file: not an https address; not fetched");
    return;
  }
  net::Request request;
  request.method = net::Method::Get;
  request.url = mConfig.versionFile;
  request.timeoutSeconds = VERSION_REQUEST_SECONDS;
  request.trustedCaPem = mConfig.trustedAuthorityPem;
  std::weak_ptr<const void> alive = guard();
  mHttp.send(std::move(request), [this, alive, started](const net::Completion& completion) {
    if (!alive.expired()) versionFetched(completion, started);
  });
}

void Link::versionFetched(const net::Completion& completion, double started) {
  if (!completion.response) return;
  const std::optional<json::Value> file = json::parseValue(completion.response->body);
  if (!file || !file->is_object()) return;
  const std::optional<std::string> latest = textAt(*file, "mac");
  if (!latest) return;
  mDefaults.set("latest", defaults::Value(*latest));
  // The update button opens this address in the browser: only an https page is kept, else the
  // download page stands.
  const std::optional<std::string> url = textAt(*file, "url");
  if (url && process::isOpenableAddress(*url)) {
    mDefaults.set("latestUrl", defaults::Value(*url));
  } else {
    if (url) mLog.error("version file: \"url\" is not an https address; the download page stands");
    mDefaults.remove("latestUrl");
  }
  mDefaults.set("latestAt", defaults::Value(started));
  mDefaults.synchronize();
  mLog.info("latest " + *latest);
  mCentre.post(changed());
}

std::optional<Link::Update> Link::update() const {
  const std::optional<std::string> latest = mDefaults.string("latest");
  if (!latest || !newer(*latest, mConfig.version)) return std::nullopt;
  const std::optional<std::string> page = mDefaults.string("latestUrl");
  const bool openable = page && process::isOpenableAddress(*page);
  return Update{*latest, openable ? *page : mConfig.downloadPage};
}

}  // namespace marquo
