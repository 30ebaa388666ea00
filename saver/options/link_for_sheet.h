#pragma once
// The options window's view of a `Link`: its look, state, reachability, update notice and
// actions, passed through as they are.
#include "saver/link/link.h"
#include "saver/options/sheet_link.h"

namespace marquo {

class LinkForSheet : public SheetLink {
 public:
  explicit LinkForSheet(Link& link) : mLink(link) {}

  const SaverLook& look() const override { return mLink.look(); }
  void setLook(SaverLook look) override { mLink.setLook(std::move(look)); }
  const LinkSaved& saved() const override { return mLink.saved(); }
  bool reachable() const override { return mLink.reachable(); }
  std::optional<SheetUpdate> update() const override {
    const auto update = mLink.update();
    if (!update) return std::nullopt;
    return SheetUpdate{update->version, update->address};
  }
  void unlink(std::function<void()> done) override { mLink.unlink(std::move(done)); }
  void refresh() override { mLink.refresh(); }
  void checkVersion() override { mLink.checkVersion(); }
  std::string downloadPage() const override { return mLink.downloadPage(); }

 private:
  Link& mLink;
};

}  // namespace marquo
