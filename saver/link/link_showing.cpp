// What the link tells the service besides the sync chain: the sign on show, the end of the
// pairing, and the push channel's opening.
#include <cmath>

#include "saver/link/link.h"

namespace marquo {

void Link::reportShowing() {
  if (!mSaved.linked || !mReachable || !mSkew) return;
  const std::optional<std::string> showing = mEngine.showing();
  // Only synced signs are reported: never the saver's own sign or the samples.
  if (!showing || showing == mReported || !mSaved.docs.contains(*showing)) return;
  json::Value inner{{"block", *showing}, {"at", static_cast<std::int64_t>(std::round(*mSkew + nowMs()))}};
  if (const auto* program = std::get_if<Source::ProgramId>(&mEngine.content().source.value)) {
    inner["program"] = program->id;
  }
  mReported = showing;
  json::Value body{{"nowShowing", std::move(inner)}};
  call(net::Method::Patch, "/api/v1/device", std::move(body), Auth::Token,
       [this, showing](const Reply& reply) {
         // A later tick reports it again, unless another block was reported since.
         if (!reply.ok() && mReported == showing) mReported.reset();
       });
}

void Link::unlink(std::function<void()> done) {
  call(net::Method::Delete, "/api/v1/device/link", std::nullopt, Auth::Token,
       [this, done = std::move(done)](const Reply&) {
         mSaved.linked = false;
         mSaved.rev = 0;
         mSaved.docs.clear();
         mSaved.code.reset();
         mSaved.codeUntil = 0;
         persist();
         refresh();
         if (done) done();
       });
}

void Link::connect() {
  if (!mRunning || !mSaved.token) return;
  mLog.info("hub open");
  std::weak_ptr<const void> alive = guard();
  HubChannel::Handlers handlers;
  handlers.invoked = [this, alive](const std::string& target) {
    if (alive.expired()) return;
    mLog.info("hub " + target);
    refresh();
  };
  handlers.lost = [this, alive] {
    if (!alive.expired()) hubLost();
  };
  mHub.open(mConfig.api, *mSaved.token, std::move(handlers));
}

void Link::hubLost() {
  if (!mRunning) return;
  mLog.info("hub lost");
  mRetry = mLoop.once(mBackOff.next(), guard(), [this] { connect(); });
}

}  // namespace marquo
