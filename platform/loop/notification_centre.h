#pragma once
// The in-process notification centre: named notifications delivered at once to everyone who
// observes that name.
//
// `post(name)` calls every observer of `name` synchronously, on the caller's thread, in the
// order the observations were made, before it returns; so a notification posted inside an
// action is seen by the observers before the action's next statement. A post made by an
// observer is delivered in full before the outer delivery goes on. An observation made during
// a delivery sees the next post, not the current one; an observation removed during a
// delivery is not called after its removal.
//
// Loop thread only: the system posts and observes on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace marquo::loop {

class NotificationCentre;

// The registration of one observer. Destroying it, or `remove`, stops the deliveries to it.
// Move-only. An observation that outlives its centre does nothing more (the process's shared
// centre lives for the whole process).
class Observation {
 public:
  Observation() = default;
  ~Observation();
  Observation(Observation&& other) noexcept;
  Observation& operator=(Observation&& other) noexcept;
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;

  void remove();
  bool active() const;

  struct Entry;

 private:
  friend class NotificationCentre;
  Observation(NotificationCentre* centre, std::shared_ptr<Entry> entry);

  NotificationCentre* mCentre = nullptr;
  std::shared_ptr<Entry> mEntry;
};

class NotificationCentre {
 public:
  NotificationCentre();
  ~NotificationCentre();
  NotificationCentre(const NotificationCentre&) = delete;
  NotificationCentre& operator=(const NotificationCentre&) = delete;

  // The process's default centre ("MarquoSaverChanged" goes through it).
  static NotificationCentre& shared();

  // Calls `handler` for every later `post(name)` while the returned observation lives.
  [[nodiscard]] Observation observe(std::string name, std::function<void()> handler);
  // Delivers `name` to its observers, as described above.
  void post(std::string_view name);

 private:
  friend class Observation;
  void drop(const Observation::Entry& entry);

  std::vector<std::shared_ptr<Observation::Entry>> mEntries;
};

}  // namespace marquo::loop
