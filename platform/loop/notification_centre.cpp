#include "platform/loop/notification_centre.h"

#include <algorithm>
#include <utility>

namespace marquo::loop {

struct Observation::Entry {
  std::string name;
  std::function<void()> handler;
  bool removed = false;
};

Observation::Observation(NotificationCentre* centre, std::shared_ptr<Entry> entry)
    : mCentre(centre), mEntry(std::move(entry)) {}

Observation::~Observation() {
  remove();
}

Observation::Observation(Observation&& other) noexcept
    : mCentre(std::exchange(other.mCentre, nullptr)), mEntry(std::move(other.mEntry)) {}

Observation& Observation::operator=(Observation&& other) noexcept {
  if (this != &other) {
    remove();
    mCentre = std::exchange(other.mCentre, nullptr);
    mEntry = std::move(other.mEntry);
  }
  return *this;
}

void Observation::remove() {
  if (!mEntry) return;
  // A centre that was destroyed first has marked every entry removed already.
  const bool live = !mEntry->removed;
  mEntry->removed = true;
  if (live && mCentre != nullptr) mCentre->drop(*mEntry);
  mEntry.reset();
  mCentre = nullptr;
}

bool Observation::active() const {
  return mEntry && !mEntry->removed;
}

NotificationCentre::NotificationCentre() = default;

NotificationCentre::~NotificationCentre() {
  for (const std::shared_ptr<Observation::Entry>& entry : mEntries) entry->removed = true;
}

NotificationCentre& NotificationCentre::shared() {
  // Never destroyed, so that observations held by objects that live until exit stay valid.
  static NotificationCentre* centre = new NotificationCentre();
  return *centre;
}

Observation NotificationCentre::observe(std::string name, std::function<void()> handler) {
  auto entry = std::make_shared<Observation::Entry>();
  entry->name = std::move(name);
  entry->handler = std::move(handler);
  mEntries.push_back(entry);
  return Observation(this, std::move(entry));
}

void NotificationCentre::post(std::string_view name) {
  // The observers of this moment, in order; each is held so that a handler that removes
  // another one (or itself) leaves no dangling entry, and the removed flag skips it.
  std::vector<std::shared_ptr<Observation::Entry>> targets;
  for (const std::shared_ptr<Observation::Entry>& entry : mEntries) {
    if (entry->name == name) targets.push_back(entry);
  }
  for (const std::shared_ptr<Observation::Entry>& entry : targets) {
    if (!entry->removed) {
      // A copy, so that a handler whose observation is removed while it runs stays intact.
      const std::function<void()> handler = entry->handler;
      handler();
    }
  }
}

void NotificationCentre::drop(const Observation::Entry& entry) {
  std::erase_if(mEntries,
                [&](const std::shared_ptr<Observation::Entry>& held) { return held.get() == &entry; });
}

}  // namespace marquo::loop
