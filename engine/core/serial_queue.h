#pragma once
// A serial work queue on one background thread of its own, named by its label: jobs run one
// at a time in the order they were submitted. Each renderer bakes its effect atlases on one
// ("marquo.bake").
//
// `submit` may be called from any thread. Destroying the queue drops the jobs that have not
// started, waits for the running one to end, and stops the thread; a job must therefore never
// wait for the thread that destroys its queue.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace marquo {

class SerialQueue {
 public:
  explicit SerialQueue(std::string label);
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return mLabel; }
  void submit(std::function<void()> job);
  // Blocks until every job submitted so far has run (tests and offscreen stills).
  void drain();

 private:
  void run();
  std::string mLabel;
  std::mutex mLock;
  std::condition_variable mWake;
  std::condition_variable mIdle;
  std::deque<std::function<void()>> mJobs;
  bool mRunning = false;
  bool mClosed = false;
  std::thread mThread;
};

}  // namespace marquo
