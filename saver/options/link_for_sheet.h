#pragma once
// The options window's view of a `Link`. The link keeps no version check of its own yet, so
// `update` is none and `checkVersion` asks for nothing until it does.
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
  std::optional<SheetUpdate> update() const override { return std::nullopt; }
  void unlink(std::function<void()> done) override { mLink.unlink(std::move(done)); }
  void refresh() override { mLink.refresh(); }
  void checkVersion() override {}
  std::string downloadPage() const override { return mLink.downloadPage(); }

 private:
  Link& mLink;
};

}  // namespace marquo
