#pragma once
// The frame clock of the saver's surfaces on the main loop. Each surface has its own clock at
// its preferred rate (60 frames a second): the time its next frame is due. One repeating timer
// of the loop is set, beat by beat, to the earliest of those times, so the loop wakes only when
// some surface has a frame due, and surfaces whose frames fall due together share one wake-up.
//
// At a beat every surface whose frame is due is ticked with that frame's own time, so that its
// frames are exactly one interval apart whatever the timer's jitter; its next frame is then
// due one interval later, or on the first beat of its clock after now when the loop ran late
// (a frame is skipped, never drawn twice). A surface that is paused or has no delegate keeps
// its clock and draws nothing (`view::View::tick`).
//
// Main thread only; the loop must outlive the clock.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/loop/loop.h"
#include "platform/view/view.h"

namespace marquo {

class FrameClock {
 public:
  explicit FrameClock(loop::Loop& loop);

  // Puts a surface on the clock, held weakly. Its first frame is due at once (on the loop's
  // next turn), or on the next beat of a surface already on the clock at the same rate, so
  // that both are drawn at one wake-up. A surface already on the clock keeps its clock.
  void add(const std::shared_ptr<view::View>& surface);
  // Takes a surface off the clock; the timer stops with the last one.
  void remove(view::View& surface);
  // The surfaces on the clock that are still alive.
  std::size_t size() const;

 private:
  struct Entry {
    std::weak_ptr<view::View> surface;
    const view::View* key;
    double due;  // loop seconds
  };

  void beat();
  // Sets the timer to the earliest frame due, or stops it when no surface is left.
  void arm(double now);

  loop::Loop& mLoop;
  std::vector<Entry> mEntries;
  loop::Timer mTimer;
};

}  // namespace marquo
