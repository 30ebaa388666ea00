/*
 * Ties one host view to a shared record and reports its life to the registry of views. `make`
 * enters the record there, window moves, starts and stops are passed on, and the destructor
 * reports it freed. Size, preview flag, window flag and surface sit in the record, while the
 * window id stays in the view. The registry therefore gets a callback to `makeScreen`, which uses
 * the id held at the moment it is called.
 */
#include "saver/plugin/marquo_saver_view.h"

#include <cmath>
#include <cstdint>

#include "engine/core/sign_engine.h"
#include "platform/view/offscreen_view.h"
#include "saver/link/link.h"
#include "saver/options/sheet.h"
#include "saver/plugin/child_window_view.h"
#include "saver/plugin/saver_process.h"

namespace marquo {

// Without a window the surface is drawn at the scale of a high-density display.
constexpr double kWindowlessScale = 2.0;

std::unique_ptr<MarquoSaverView> MarquoSaverView::make(double width, double height, Preview preview) {
  // NaN fails every comparison, so `width <= 0` alone would let it through; the finite check
  // catches it, and infinity too.
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return nullptr;
  auto record = std::make_shared<ViewRecord>();
  // The record's own address is its identity: unique among records alive together, though a later
  // record may reuse the number.
  record->identity = reinterpret_cast<std::uintptr_t>(record.get());
  record->preview = preview;
  record->width = width;
  record->height = height;
  std::unique_ptr<MarquoSaverView> made(new MarquoSaverView(std::move(record)));
  all().enter(made->mRecord);
  return made;
}

std::unique_ptr<MarquoSaverView> MarquoSaverView::fromArchive() {
  return nullptr;
}

MarquoSaverView::MarquoSaverView(std::shared_ptr<ViewRecord> record) : mRecord(std::move(record)) {}

MarquoSaverView::~MarquoSaverView() {
  all().freed(*mRecord);
}

SaverViews& MarquoSaverView::all() {
  return SaverProcess::shared().views();
}

const log::Logger& MarquoSaverView::log() {
  static const log::Logger logger(Link::module(), "view");
  return logger;
}

void MarquoSaverView::moveToWindow(std::optional<unsigned long> window) {
  mWindow = window;
  mRecord->hasWindow = window.has_value();
}

void MarquoSaverView::viewDidMoveToWindow() {
  all().movedToWindow(*mRecord);
}

void MarquoSaverView::setFrameSize(double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return;
  mRecord->width = width;
  mRecord->height = height;
  // Before a surface exists both casts give null and only the record changes. A child window takes
  // whole numbers, halves rounded away from zero: 800.5 becomes 801.
  if (auto* child = dynamic_cast<ChildWindowView*>(mRecord->screen.get()))
    child->resize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
  else if (auto* offscreen = dynamic_cast<view::OffscreenView*>(mRecord->screen.get()))
    offscreen->resize(width, height, kWindowlessScale);
}

void MarquoSaverView::startAnimation() {
  all().start(mRecord, [this](const ViewRecord&) { return makeScreen(); });
}

void MarquoSaverView::stopAnimation() {
  all().stop(*mRecord);
}

QWidget* MarquoSaverView::configureSheet() {
  log().info("options " + who());
  return Sheet::make();
}

std::shared_ptr<view::View> MarquoSaverView::makeScreen() const {
  if (mWindow) return ChildWindowView::make(SignEngine::shared().device(), *mWindow);
  return std::make_shared<view::OffscreenView>(mRecord->width, mRecord->height, kWindowlessScale);
}

}  // namespace marquo
