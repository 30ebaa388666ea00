// The sync chain: register the device when it has no token, read the device state, report
// the plug-in's version when the service holds another, fetch the documents changed since the
// last revision and, while unpaired, a pairing code. One chain runs at a time; a refresh asked
// for meanwhile runs one more chain when this one ends.
#include "saver/link/link.h"

namespace marquo {
namespace {

constexpr int CONFLICT = 409;

const json::Value* member(const json::Value& object, std::string_view key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> stringAt(const json::Value& object, std::string_view key) {
  const json::Value* value = member(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::int64_t> integerAt(const json::Value& object, std::string_view key) {
  const json::Value* value = member(object, key);
  std::int64_t out = 0;
  if (value == nullptr || !json::fromJson(*value, out)) return std::nullopt;
  return out;
}

// The JSON text of an object or array value; none for anything else, null included.
std::optional<std::string> documentText(const json::Value& object, std::string_view key) {
  const json::Value* value = member(object, key);
  if (value == nullptr || !(value->is_object() || value->is_array())) return std::nullopt;
  return json::dump(*value);
}

// A token goes into a header line: printable ASCII without spaces, as bearer tokens are.
bool usableToken(const std::string& token) {
  if (token.empty()) return false;
  for (const char c : token) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

void Link::refresh() {
  if (mBusy) {
    mAgain = true;
    return;
  }
  mBusy = true;
  mAgain = false;
  if (mSaved.token) {
    readDevice();
  } else {
    registerDevice();
  }
}

void Link::registerDevice() {
  json::Value body{{"name", "Mac"}, {"platform", "mac-saver"}, {"appVersion", mConfig.version}};
  call(net::Method::Post, "/api/v1/devices/register", std::move(body), Auth::None,
       [this](const Reply& reply) {
         const std::optional<std::string> token = reply.ok() ? stringAt(reply.answer, "token") : std::nullopt;
         if (!token) return finish(ChainEnd::Failed);
         if (!usableToken(*token)) {
           mLog.error("register: the service issued a token that cannot be sent; ignored");
           return finish(ChainEnd::Failed);
         }
         mSaved = Saved();
         mSaved.token = *token;
         mLog.info("registered device " + std::to_string(integerAt(reply.answer, "deviceId").value_or(0)));
         mAgain = true;
         finish(ChainEnd::Succeeded);
       });
}

void Link::readDevice() {
  call(net::Method::Get, "/api/v1/device", std::nullopt, Auth::Token, [this](const Reply& reply) {
    const json::Value* device = reply.ok() ? member(reply.answer, "device") : nullptr;
    if (device == nullptr || !device->is_object()) return finish(ChainEnd::Failed);
    takeDevice(*device);
    const std::optional<std::string> former = stringAt(*device, "appVersion");
    if (former == mConfig.version) return sync();
    reportVersion(former.value_or("-"));
  });
}

void Link::takeDevice(const json::Value& device) {
  const json::Value* linkedValue = member(device, "linked");
  const bool linked = linkedValue != nullptr && linkedValue->is_boolean() && linkedValue->get<bool>();
  if (linked != mSaved.linked) {
    // A new pairing, or its end: what was synced belonged to the former one.
    mSaved.linked = linked;
    mSaved.rev = 0;
    mSaved.docs.clear();
    mSaved.code.reset();
    mSaved.codeUntil = 0;
    mAgain = true;
    mReported.reset();
  }
  mSaved.play = documentText(device, "play");
  mSaved.settings = documentText(device, "settings");
}

void Link::reportVersion(const std::string& former) {
  json::Value body{{"appVersion", mConfig.version}};
  call(net::Method::Patch, "/api/v1/device", std::move(body), Auth::Token,
       [this, former](const Reply& reply) {
         if (!reply.ok()) return finish(ChainEnd::Failed);
         mLog.info("appVersion " + former + " -> " + mConfig.version);
         mSaved.rev = 0;  // another version may read documents differently: fetch them all again
         mAgain = true;
         finish(ChainEnd::Succeeded);
       });
}

void Link::sync() {
  const std::string path = "/api/v1/sync?since=" + std::to_string(mSaved.rev);
  call(net::Method::Get, path, std::nullopt, Auth::Token, [this](const Reply& reply) {
    if (!reply.ok()) return finish(ChainEnd::Failed);
    takeDocuments(reply.answer);
    mLog.info("sync rev=" + std::to_string(mSaved.rev) + " docs=" + std::to_string(mSaved.docs.size()) +
              " linked=" + (mSaved.linked ? "true" : "false"));
    if (!mSaved.linked && mLoop.wallSeconds() > mSaved.codeUntil - 30) return fetchCode();
    finish(ChainEnd::Succeeded);
  });
}

void Link::takeDocuments(const json::Value& answer) {
  const json::Value* documents = member(answer, "documents");
  if (documents == nullptr || !documents->is_array()) {
    // Without a list nothing is known to be complete, so the revision stays.
    mLog.error("sync: the answer has no list of documents");
    return;
  }
  for (const json::Value& document : *documents) {
    // Each element stands alone: a malformed one is skipped, the others are kept.
    if (!document.is_object()) continue;
    const std::optional<std::string> id = stringAt(document, "id");
    if (!id || !stringAt(document, "kind")) continue;
    const json::Value* deleted = member(document, "deleted");
    if (deleted != nullptr && deleted->is_boolean() && deleted->get<bool>()) {
      mSaved.docs.erase(*id);
      continue;
    }
    if (const json::Value* body = member(document, "body")) {
      mSaved.docs[*id] = Doc{*stringAt(document, "kind"), json::dump(*body)};
    }
  }
  mSaved.rev = std::max(mSaved.rev, integerAt(answer, "rev").value_or(0));
}

void Link::fetchCode() {
  call(net::Method::Post, "/api/v1/device/code", std::nullopt, Auth::Token, [this](const Reply& reply) {
    const bool conflict =
        !reply.ok() && reply.fail->kind == Fail::Kind::Status && reply.fail->code == CONFLICT;
    if (reply.ok()) {
      mSaved.code = stringAt(reply.answer, "code");
      const json::Value* expires = member(reply.answer, "expiresAt");
      mSaved.codeUntil = expires ? date(*expires).value_or(0) : 0;
      mLog.info("code issued");
    } else if (conflict && !mConflictRerun) {
      mAgain = true;
    }
    // One rerun answers a conflict; a service that keeps refusing is asked again at the next
    // minute tick rather than at once, over and over.
    mConflictRerun = conflict && !mConflictRerun;
    finish(ChainEnd::Succeeded);
  });
}

void Link::finish(ChainEnd end) {
  mBusy = false;
  persist();
  publish();
  if (end == ChainEnd::Succeeded && mRunning && !mHub.active() && !mRetry.active()) connect();
  if (mAgain) refresh();
}

}  // namespace marquo
