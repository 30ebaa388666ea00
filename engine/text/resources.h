#pragma once
// The resources an engine reads from its bundle: the font files, the table of Hangul syllables
// each font draws, the countdown's day-count templates and the zones table of the sky. One
// object per bundle, made where an engine (or a tool, or the saver's sound) is made and handed
// down from there: the engine gives it to its renderers and their layouts, the saver's sound
// gives it to the sound-mix scheduler. No module finds a bundle by itself; the process's default
// bundle is found in one place, `defaultBundle`, read only where an engine or a tool is made.
//
// Immutable once made, and safe to read from any thread. The font descriptors are cached for
// the process per bundle folder and font key (see FontFiles); the Hangul table is read on first
// use, everything else when the object is made.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/strings.h"
#include "engine/effects/sky/solar.h"
#include "engine/text/hangul_drawn.h"
#include "platform/resources/bundle.h"
#include "platform/text/descriptor.h"
#include "platform/text/font.h"

namespace marquo {

class Resources {
 public:
  // The resources of `bundle`. Engines made on the same bundle folder share one object while
  // any of them holds it; a bundle made afresh once none does is read afresh. Never null.
  static std::shared_ptr<const Resources> of(const Bundle& bundle);

  // The process's default bundle: the one holding the engine library (MARQUO_RESOURCES
  // overrides it), unless replaced. The engine's owner may replace it before making an engine
  // (the installer points it at the plug-in bundle); engines already made keep their own.
  static Bundle defaultBundle();
  static void setDefaultBundle(Bundle bundle);

  // Reads the bundle's strings and zones now (logging a missing zones table); `of` shares one.
  explicit Resources(Bundle bundle);
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  const Bundle& bundle() const { return mBundle; }

  // The descriptor of a font key, and a font of keys at `size` points (FontFiles of the bundle).
  text::Descriptor descriptor(std::string_view key) const;
  text::Font font(const std::vector<std::string>& keys, double size) const;

  // The bundle's "hangulDrawn" sets, read on first use (HangulDrawn::load).
  const HangulDrawn::Sets& hangulDrawn() const;
  // The bundle's day-count templates (Strings::load): always holds "en".
  const Strings::Table& strings() const { return mStrings; }
  // The bundle's "zones" table (Sky::zonesOf): empty, with a log line, when missing or unreadable.
  const Sky::ZoneTable& zones() const { return mZones; }

 private:
  Bundle mBundle;
  Strings::Table mStrings;
  Sky::ZoneTable mZones;
  mutable std::once_flag mHangulOnce;
  mutable std::optional<HangulDrawn::Sets> mHangul;
};

}  // namespace marquo
