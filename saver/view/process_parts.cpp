/*
 * Carries out the registry's requests on the engine, link and sound, and feeds surfaces to the
 * frame clock. Each start or stop reads the running state before and after the call and gives both
 * to `note`, so the trace records real changes rather than requests.
 */
#include "saver/view/process_parts.h"

#include <fstream>
#include <utility>

namespace marquo {

ProcessParts::ProcessParts(SignEngine& engine, Link& link, SaverSound& sound, loop::Loop& loop,
                           std::optional<std::filesystem::path> trace)
    : mEngine(engine), mLink(link), mSound(sound), mFrames(loop), mTrace(std::move(trace)) {}

void ProcessParts::attach(const std::shared_ptr<view::View>& surface) {
  mEngine.attach(surface);
  mFrames.add(surface);
}

void ProcessParts::detach(view::View& surface) {
  mEngine.detach(surface);
  mFrames.remove(surface);
}

void ProcessParts::startEngine() {
  const bool before = mEngine.running();
  mEngine.start();
  note("engine start", before, mEngine.running());
}

void ProcessParts::stopEngine() {
  const bool before = mEngine.running();
  mEngine.stop();
  note("engine stop", before, mEngine.running());
}

void ProcessParts::startLink() {
  const bool before = mLink.running();
  mLink.start();
  note("link start", before, mLink.running());
}

void ProcessParts::stopLink() {
  const bool before = mLink.running();
  mLink.stop();
  note("link stop", before, mLink.running());
}

// A preview leaves the sound's state as it was, so its start adds no line to the trace.
void ProcessParts::startSound(Preview preview) {
  const bool before = mSound.started();
  mSound.start(preview);
  note("sound start", before, mSound.started());
}

void ProcessParts::stopSound() {
  const bool before = mSound.started();
  mSound.stop();
  note("sound stop", before, mSound.started());
}

// Starting an engine that already runs gives true and true, hence no line. The file is opened for
// appending and closed again for each line, so earlier lines stay and the order of calls is kept.
void ProcessParts::note(const std::string& line, bool before, bool after) const {
  if (!mTrace || before == after) return;
  std::ofstream file(*mTrace, std::ios::app);
  file << line << '\n';
}

}  // namespace marquo
