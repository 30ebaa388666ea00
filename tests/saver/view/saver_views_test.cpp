// The saver views' start, stop and halt rules on plain view records: the sequences a host
// drives, with the calls the shared engine, link and sound receive and the log lines written.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/view/offscreen_view.h"
#include "saver/view/saver_views.h"

namespace marquo {
namespace {

// Records every call as a line; surfaces by the name of the view that made them.
class RecordingParts final : public SaverParts {
 public:
  std::vector<std::string> calls;
  std::map<const view::View*, std::string> names;

  void attach(const std::shared_ptr<view::View>& surface) override {
    calls.push_back("attach " + names[surface.get()]);
  }
  void detach(view::View& surface) override { calls.push_back("detach " + names[&surface]); }
  void startEngine() override { calls.push_back("engine start"); }
  void stopEngine() override { calls.push_back("engine stop"); }
  void startLink() override { calls.push_back("link start"); }
  void stopLink() override { calls.push_back("link stop"); }
  void startSound(Preview preview) override {
    calls.push_back(preview == Preview::Yes ? "sound start preview" : "sound start");
  }
  void stopSound() override { calls.push_back("sound stop"); }
};

// What a host does to one view: start, stop, take its window away, give it one, or free it.
// `Unhook` takes the window away without telling the view.
enum class Act { Start, Stop, Leave, Enter, Unhook, Free };

struct Step {
  Act act;
  char view;
  std::vector<std::string> calls;  // parts' calls and log lines ("log stop A"), in order
};

struct Sequence {
  const char* name;
  std::string previews;  // the views made as previews
  std::vector<Step> steps;
  std::string registeredAtEnd;  // the views still registered at the end
};

void PrintTo(const Sequence& sequence, std::ostream* out) {
  *out << sequence.name;
}

class SaverViewsSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(SaverViewsSequence, CallsTheSharedPartsInTheRulesOrder) {
  const Sequence& sequence = GetParam();
  RecordingParts parts;
  SaverViews views(parts, log::Logger("studio.pellwick.marquo.saver", "view"));
  std::map<char, std::shared_ptr<ViewRecord>> records;
  std::map<std::string, char> byWho;
  std::uint64_t identity = 0x1000;
  // Every view the sequence names, made in its window as a host makes them.
  for (const Step& step : sequence.steps) {
    if (records.count(step.view)) continue;
    auto record = std::make_shared<ViewRecord>();
    record->identity = identity++;
    record->preview = sequence.previews.find(step.view) != std::string::npos ? Preview::Yes : Preview::No;
    record->width = 800;
    record->height = 600;
    record->hasWindow = true;
    views.enter(record);
    records[step.view] = record;
    byWho[record->who()] = step.view;
  }
  const SaverViews::ScreenMaker maker = [&](const ViewRecord& view) -> std::shared_ptr<view::View> {
    auto screen = std::make_shared<view::OffscreenView>(view.width, view.height, 1.0);
    parts.names[screen.get()] = std::string(1, byWho[view.who()]);
    return screen;
  };

  for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
    const Step& step = sequence.steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1) + " on " + std::string(1, step.view));
    parts.calls.clear();
    log::Capture capture;
    auto& record = records[step.view];
    switch (step.act) {
      case Act::Start:
        views.start(record, maker);
        break;
      case Act::Stop:
        views.stop(*record);
        break;
      case Act::Leave:
        record->hasWindow = false;
        views.movedToWindow(*record);
        break;
      case Act::Enter:
        record->hasWindow = true;
        views.movedToWindow(*record);
        break;
      case Act::Unhook:
        record->hasWindow = false;
        break;
      case Act::Free:
        views.freed(*record);
        record.reset();
        break;
    }
    // Log lines in the calls, with the view named for its `who`.
    std::vector<std::string> seen;
    std::vector<std::string> lines;
    for (const auto& entry : capture.entries()) {
      EXPECT_EQ(entry.subsystem, "studio.pellwick.marquo.saver");
      EXPECT_EQ(entry.category, "view");
      const auto blank = entry.message.find(' ');
      lines.push_back("log " + entry.message.substr(0, blank) + " " + byWho[entry.message.substr(blank + 1)]);
    }
    // Start logs before it calls anything; the stop lines come right before their detach.
    std::size_t line = 0;
    for (const auto& call : parts.calls) {
      if (line < lines.size() && (step.act == Act::Start || call.rfind("detach", 0) == 0))
        seen.push_back(lines[line++]);
      seen.push_back(call);
    }
    while (line < lines.size()) seen.push_back(lines[line++]);
    EXPECT_EQ(seen, step.calls);
  }
  std::string registered;
  for (const auto& record : views.views())
    for (const auto& [name, held] : records)
      if (held == record) registered += name;
  EXPECT_EQ(registered, sequence.registeredAtEnd);
}

const std::vector<std::string> kStartA = {"log start A", "attach A", "link start", "engine start",
                                          "sound start"};
const std::vector<std::string> kStartB = {"log start B", "attach B", "link start", "engine start",
                                          "sound start"};
const std::vector<std::string> kStartP = {"log start P", "attach P", "link start", "engine start",
                                          "sound start preview"};

INSTANTIATE_TEST_SUITE_P(
    Sequences, SaverViewsSequence,
    ::testing::Values(
        // Two displays: stopped in their windows nothing goes; the first to leave its window
        // stops the sound (the other no longer animates), the last stops engine and link.
        Sequence{"TwoDisplays",
                 "",
                 {{Act::Start, 'A', kStartA},
                  {Act::Start, 'B', kStartB},
                  {Act::Stop, 'A', {}},
                  {Act::Stop, 'B', {}},
                  {Act::Leave, 'A', {"log stop A", "detach A", "sound stop"}},
                  {Act::Leave, 'B', {"log stop B", "detach B", "sound stop", "engine stop", "link stop"}}},
                 ""},
        // The preview halts on its stop and stays registered while it has its window; its next
        // start makes a new surface.
        Sequence{"Preview",
                 "P",
                 {{Act::Start, 'P', kStartP},
                  {Act::Stop, 'P', {"log stop P", "detach P", "sound stop", "engine stop", "link stop"}},
                  {Act::Start, 'P', kStartP}},
                 "P"},
        // A preview halting beside an animating full-screen view leaves everything running.
        Sequence{"PreviewBesideFullScreen",
                 "P",
                 {{Act::Start, 'A', kStartA},
                  {Act::Start, 'P', kStartP},
                  {Act::Stop, 'P', {"log stop P", "detach P"}}},
                 "AP"},
        // Once no surface-holding view animates, the next halt stops the sound though surfaces
        // remain; the engine and the link keep running for them.
        Sequence{"SoundStopsWhileSurfacesRemain",
                 "P",
                 {{Act::Start, 'A', kStartA},
                  {Act::Start, 'P', kStartP},
                  {Act::Stop, 'A', {}},
                  {Act::Stop, 'P', {"log stop P", "detach P", "sound stop"}}},
                 "AP"},
        // A halt sweeps every windowless view with it, each logged under its own name.
        Sequence{"HaltSweepsWindowlessViews",
                 "P",
                 {{Act::Start, 'A', kStartA},
                  {Act::Start, 'B', kStartB},
                  {Act::Start, 'P', kStartP},
                  {Act::Stop, 'A', {}},
                  {Act::Stop, 'B', {}},
                  {Act::Unhook, 'B', {}},
                  {Act::Stop, 'P', {"log stop B", "detach B", "log stop P", "detach P", "sound stop"}},
                  {Act::Leave, 'A', {"log stop A", "detach A", "sound stop", "engine stop", "link stop"}}},
                 "P"},
        // Starting twice keeps one surface and one registration.
        Sequence{"StartTwice",
                 "",
                 {{Act::Start, 'A', kStartA},
                  {Act::Start, 'A', {"log start A", "attach A", "link start", "engine start", "sound start"}},
                  {Act::Leave, 'A', {"log stop A", "detach A", "sound stop", "engine stop", "link stop"}}},
                 ""},
        // A view freed while it still draws is halted on its way out: nothing outlives it.
        Sequence{"FreedWhileDrawing",
                 "",
                 {{Act::Start, 'A', kStartA},
                  {Act::Free, 'A', {"log stop A", "detach A", "sound stop", "engine stop", "link stop"}}},
                 ""},
        // A view freed after its halt has nothing left to stop.
        Sequence{"FreedAfterHalt",
                 "",
                 {{Act::Start, 'A', kStartA},
                  {Act::Stop, 'A', {}},
                  {Act::Leave, 'A', {"log stop A", "detach A", "sound stop", "engine stop", "link stop"}},
                  {Act::Free, 'A', {}}},
                 ""}),
    [](const ::testing::TestParamInfo<Sequence>& param) { return param.param.name; });

TEST(SaverViewRecord, WhoGivesIdentityPreviewFlagAndTruncatedSize) {
  ViewRecord view;
  view.identity = 0x7f3a10;
  view.preview = Preview::Yes;
  view.width = 640.9;
  view.height = 400;
  EXPECT_EQ(view.who(), "7f3a10 preview=true 640x400");
  view.preview = Preview::No;
  view.identity = 0;
  view.width = 1920;
  view.height = 1080.5;
  EXPECT_EQ(view.who(), "0 preview=false 1920x1080");
}

TEST(SaverViews, ForgetsAViewItsHostFreedWithoutStoppingIt) {
  RecordingParts parts;
  SaverViews views(parts, log::Logger("studio.pellwick.marquo.saver", "view"));
  auto kept = std::make_shared<ViewRecord>();
  auto dropped = std::make_shared<ViewRecord>();
  views.enter(kept);
  views.enter(dropped);
  dropped.reset();
  ASSERT_EQ(views.views().size(), 1u);
  EXPECT_EQ(views.views()[0], kept);
}

}  // namespace
}  // namespace marquo
