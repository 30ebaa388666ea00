// Every call to the web control service: the one request form, and what every answer does to
// the link whatever it answers (reachability, the clock offset, the refused-token reset).
#include "saver/link/clock_skew.h"
#include "saver/link/link.h"

namespace marquo {
namespace {

constexpr int UNAUTHORIZED = 401;

// The answer's JSON object; anything else (no body, not JSON, not an object) is the empty map.
json::Value answerMap(const std::string& body) {
  std::optional<json::Value> value = json::parseValue(body);
  if (!value || !value->is_object()) return json::Value::object();
  return std::move(*value);
}

}  // namespace

void Link::call(net::Method method, const std::string& path, std::optional<json::Value> body, Auth auth,
                Done done) {
  net::Request request;
  request.method = method;
  request.url = mConfig.api + path;
  request.headers.add("Content-Type", "application/json");
  const std::optional<std::string> sentToken = mSaved.token;
  if (sentToken) request.headers.add("Authorization", "Bearer " + *sentToken);
  if (body) request.body = json::dump(*body);
  request.timeoutSeconds = mConfig.requestSeconds;
  request.trustedCaPem = mConfig.trustedAuthorityPem;
  const double sentMs = nowMs();
  std::weak_ptr<const void> alive = guard();
  mHttp.send(std::move(request),
             [this, alive, sentToken, auth, sentMs, done = std::move(done)](net::Completion completion) {
               if (alive.expired()) return;
               answered(completion, sentToken, auth, sentMs, done);
             });
}

void Link::answered(const net::Completion& completion, const std::optional<std::string>& sentToken, Auth auth,
                    double sentMs, const Done& done) {
  if (!completion.answered()) {
    mReachable = false;
    done(Reply{json::Value::object(), Fail::offline()});
    return;
  }
  mReachable = true;
  const net::Response& response = *completion.response;
  Reply reply{answerMap(response.body), std::nullopt};
  if (const auto now = reply.answer.find("now"); now != reply.answer.end() && now->is_number()) {
    mSkew = ClockSkew::next(mSkew, now->get<double>(), sentMs, nowMs());
  }
  // A refusal of a token that has since been replaced (a late answer to a request sent before
  // the device registered anew) says nothing about the current one.
  if (response.status == UNAUTHORIZED && auth == Auth::Token && sentToken && sentToken == mSaved.token) {
    resetRefusedToken();
  }
  if (response.status < 200 || response.status > 299) reply.fail = Fail::status(response.status);
  done(reply);
}

void Link::resetRefusedToken() {
  mLog.info("token refused: starting over");
  mHub.close();
  mSaved = Saved();
  persist();
}

}  // namespace marquo
