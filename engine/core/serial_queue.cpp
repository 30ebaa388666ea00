/*
 * The worker thread sleeps on mWake until a job arrives or the queue closes, and runs each job
 * with mLock released, so a job may itself submit more. mRunning covers the time between taking a
 * job off the deque and its end, so that drain, waiting on mIdle, doesn't mistake an empty deque
 * for finished work.
 */
#include "engine/core/serial_queue.h"

#include <pthread.h>

namespace marquo {

SerialQueue::SerialQueue(std::string label) : mLabel(std::move(label)) {
  mThread = std::thread([this] { run(); });
  // Thread names are limited to 15 bytes; the label is shortened to fit.
  pthread_setname_np(mThread.native_handle(), mLabel.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard<std::mutex> hold(mLock);
    mClosed = true;
    mJobs.clear();
  }
  mWake.notify_all();
  mThread.join();
}

void SerialQueue::submit(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> hold(mLock);
    if (mClosed) return;
    mJobs.push_back(std::move(job));
  }
  mWake.notify_one();
}

void SerialQueue::drain() {
  std::unique_lock<std::mutex> hold(mLock);
  mIdle.wait(hold, [this] { return mJobs.empty() && !mRunning; });
}

void SerialQueue::run() {
  std::unique_lock<std::mutex> hold(mLock);
  for (;;) {
    mWake.wait(hold, [this] { return mClosed || !mJobs.empty(); });
    if (mClosed) break;
    auto job = std::move(mJobs.front());
    mJobs.pop_front();
    mRunning = true;
    hold.unlock();
    job();
    // Frees the job's captures outside the lock, and before drain can see the queue as idle.
    job = nullptr;
    hold.lock();
    mRunning = false;
    if (mJobs.empty()) mIdle.notify_all();
  }
  mRunning = false;
  mIdle.notify_all();
}

}  // namespace marquo
