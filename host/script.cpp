/*
 * Reads a script into steps and then plays them on the plug-in. parseScript checks each line's
 * form and follows which names are live, so a bad script is refused before a single view is made.
 * runScript relies on that: it looks views up by name and passes their handles on without checking
 * them again. The steps must therefore come from parseScript or keep the same rules.
 */
#include "host/script.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace marquo::host {
namespace {

// Used in both directions: the parser looks a verb up, and runScript searches by value for the
// word to echo. A new Call needs an entry here, or that search finds nothing to print.
const std::map<std::string, Call> kCalls = {
    {"make", Call::Make},   {"window", Call::Window}, {"unwindow", Call::Unwindow},
    {"start", Call::Start}, {"stop", Call::Stop},     {"frame", Call::Frame},
    {"sheet", Call::Sheet}, {"free", Call::Free},     {"wait", Call::Wait}};

bool parseSize(const std::string& text, int& width, int& height) {
  // Catches text after the height: "640x480" converts two items and passes, while "640x480p"
  // converts a third and is refused.
  char tail = 0;
  return std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &tail) == 2 && width >= 1 && height >= 1 &&
         width <= 8192 && height <= 8192;
}

// One line's step; false with `why` set when it is not one.
bool parseLine(const std::string& line, ScriptStep& step, std::string& why) {
  std::istringstream words(line);
  std::string verb;
  std::vector<std::string> rest;
  words >> verb;
  for (std::string word; words >> word;) rest.push_back(word);
  const auto call = kCalls.find(verb);
  // The comma expression stores the message and then returns false; the returns below work the
  // same way.
  if (call == kCalls.end()) return why = "unknown call \"" + verb + "\"", false;
  step.call = call->second;
  if (step.call == Call::Wait) {
    char* end = nullptr;
    if (rest.size() != 1) return why = "wait takes a number of seconds", false;
    step.seconds = std::strtod(rest[0].c_str(), &end);
    // `end` must reach the end of the word, so "2.5s" is refused. The range is tested in the
    // positive and then negated because "nan" fails both comparisons and so is refused too.
    if (*end != '\0' || !(step.seconds >= 0 && step.seconds <= 60))
      return why = "wait takes 0 to 60 seconds", false;
    return true;
  }
  if (rest.empty()) return why = verb + " takes a view's name", false;
  step.name = rest[0];
  if (step.call == Call::Make) {
    if (rest.size() < 2 || rest.size() > 3 || !parseSize(rest[1], step.width, step.height))
      return why = "make takes a name, WIDTHxHEIGHT and optionally preview", false;
    if (rest.size() == 3 && rest[2] != "preview") return why = "unknown flag \"" + rest[2] + "\"", false;
    // With three words, the check above has already made sure that the third is "preview".
    step.preview = rest.size() == 3;
    return true;
  }
  if (rest.size() != 1) return why = verb + " takes one view's name", false;
  return true;
}

}  // namespace

std::optional<std::vector<ScriptStep>> parseScript(const std::string& text, std::string& error) {
  std::vector<ScriptStep> steps;
  // Names made and not yet freed at the current line.
  std::set<std::string> live;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Counted before blank lines and comments are skipped, so the number in an error matches the
    // script's own lines.
    ++number;
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    ScriptStep step;
    std::string why;
    if (!parseLine(line, step, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
    // The insertion is also the test: it fails when the name is already live.
    if (step.call == Call::Make && !live.insert(step.name).second)
      why = "a view named " + step.name + " exists";
    if (step.call != Call::Make && step.call != Call::Wait && !live.count(step.name))
      why = "no view named " + step.name;
    // From here on the name is unknown again: "free a" followed by "start a" is an error until
    // another "make a".
    if (step.call == Call::Free) live.erase(step.name);
    if (!why.empty()) {
      error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
    steps.push_back(step);
  }
  return steps;
}

namespace {

// Keeps the size given to make, because the window comes in a later step and takes its size from
// here.
struct ScriptView {
  MarquoSaverViewHandle* view = nullptr;
  int width = 0;
  int height = 0;
  std::unique_ptr<QWidget> window;  // the fake surface's window, never shown
};

// Runs a nested event loop, so timers and window events are handled during the pause. Fractions of
// a millisecond are cut off: 0.0015 seconds waits 1 ms.
void wait(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int runScript(const SaverPlugin& plugin, const std::vector<ScriptStep>& steps) {
  const MarquoSaverEntry& entry = plugin.entry();
  std::map<std::string, ScriptView> views;
  std::vector<std::string> made;
  for (const ScriptStep& step : steps) {
    // A wait step has an empty name and gets an entry without a view, which its case does not
    // touch.
    auto& view = views[step.name];
    switch (step.call) {
      case Call::Make:
        view.view =
            entry.create(plugin.principalClass().c_str(), step.width, step.height, step.preview ? 1 : 0);
        if (!view.view) {
          std::fprintf(stderr, "marquo-host: the plug-in made no %s\n", plugin.principalClass().c_str());
          return 1;
        }
        view.width = step.width;
        view.height = step.height;
        made.push_back(step.name);
        break;
      case Call::Window:
        view.window = std::make_unique<QWidget>();
        view.window->resize(view.width, view.height);
        // winId creates the native window without showing it, which is enough to give the view an
        // id.
        entry.moveToWindow(view.view, static_cast<unsigned long>(view.window->winId()));
        break;
      case Call::Unwindow:
        // The view leaves first, so the window is not destroyed while the view is still in it.
        entry.moveToWindow(view.view, 0);
        view.window.reset();
        break;
      case Call::Start:
        entry.startAnimation(view.view);
        break;
      case Call::Stop:
        entry.stopAnimation(view.view);
        break;
      case Call::Frame:
        entry.animateOneFrame(view.view);
        break;
      case Call::Sheet:
        // Deleting a null pointer does nothing, so a view that returns no sheet needs no test.
        delete static_cast<QWidget*>(entry.configureSheet(view.view));
        break;
      case Call::Free:
        entry.release(view.view);
        // Assigned after the release, because this destroys the window as well as clearing the
        // handle.
        view = ScriptView();
        break;
      case Call::Wait:
        wait(step.seconds);
        break;
    }
    // Printed once the call has returned and flushed at once: if the plug-in ends the process, the
    // last line names the last call that completed.
    std::printf("%s %s\n",
                std::find_if(kCalls.begin(), kCalls.end(),
                             [&](const auto& known) { return known.second == step.call; })
                    ->first.c_str(),
                step.call == Call::Wait ? std::to_string(step.seconds).c_str() : step.name.c_str());
    std::fflush(stdout);
  }
  for (const auto& name : made)
    if (views[name].view) entry.release(views[name].view);
  return 0;
}

}  // namespace marquo::host
