#pragma once
// What the options window needs of the link: the look it edits and the link state it shows.
// `LinkForSheet` (saver/options/link_for_sheet.h) is the one over the process's `Link`. Main
// thread only; `Link::changed()` posted on the window's notification centre tells the window
// that any of it changed.
#include <functional>
#include <optional>
#include <string>

#include "engine/content/saver_look.h"
#include "saver/link/link_saved.h"

namespace marquo {

// A newer version of the screen saver: its version text and the address of its download.
struct SheetUpdate {
  std::string version;
  std::string address;

  bool operator==(const SheetUpdate&) const = default;
};

class SheetLink {
 public:
  virtual ~SheetLink() = default;

  // The look the link holds now.
  virtual const SaverLook& look() const = 0;
  // Stores the whole edited look, publishes it and posts `Link::changed()`; reports no failure.
  virtual void setLook(SaverLook look) = 0;
  // The pairing state: `linked` and the pairing `code`.
  virtual const LinkSaved& saved() const = 0;
  // False while the web control service cannot be reached.
  virtual bool reachable() const = 0;
  // The newer version known from the last version check; none when there is none.
  virtual std::optional<SheetUpdate> update() const = 0;
  // Ends the pairing and calls `done` on the main thread when the request has ended, whatever
  // its outcome.
  virtual void unlink(std::function<void()> done) = 0;
  // A fresh pass of the link's request chain; its results come through `Link::changed()`.
  virtual void refresh() = 0;
  // A version check; a newer version comes through `Link::changed()`.
  virtual void checkVersion() = 0;
  // The makers' download page, an https address.
  virtual std::string downloadPage() const = 0;
};

}  // namespace marquo
