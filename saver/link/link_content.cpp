/*
 * Turns the link's saved state into one pair of content and options for the engine. It starts from
 * reset options and the saver's own sign; when the device is linked, the stored JSON texts are
 * decoded into a library, and the settings and play selection pick a source from it. The content
 * is replaced only when a source is found, so otherwise the saver's sign stays. The desktop values
 * come last, decided by the source that finally stands.
 */
#include "saver/link/link_content.h"

#include <algorithm>
#include <vector>

#include "engine/content/samples.h"
#include "platform/unicode/text.h"
#include "saver/link/link_settings.h"

namespace marquo::LinkContent {
namespace {

template <class T>
std::optional<T> decoded(const std::optional<std::string>& bytes) {
  if (!bytes) return std::nullopt;
  return json::parse<T>(*bytes);
}

// The decoded documents of one kind, in document-id order.
template <class T>
std::vector<T> documentsOf(const LinkSaved& saved, const std::string& kind) {
  std::vector<T> out;
  for (const auto& [id, doc] : saved.docs) {
    if (doc.kind != kind) continue;
    if (std::optional<T> record = json::parse<T>(doc.body)) out.push_back(std::move(*record));
  }
  return out;
}

// Blocks by id, compared as composed text scalar by scalar; equal ids keep their order.
void sortById(std::vector<Block>& blocks) {
  std::vector<std::pair<std::string, Block>> keyed;
  keyed.reserve(blocks.size());
  // The key is built from the id before the block is emptied: std::move only casts here, and the
  // move itself happens inside emplace_back, after both arguments are evaluated.
  for (Block& block : blocks) keyed.emplace_back(unicode::composed(block.id), std::move(block));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  blocks.clear();
  for (auto& entry : keyed) blocks.push_back(std::move(entry.second));
}

// The schedule is looked up by the id in the settings, not gathered by kind as blocks and programs
// are, so of several synced schedules only the chosen one is decoded.
std::optional<Schedule> scheduleOf(const LinkSaved& saved, const std::optional<LinkSettings>& settings) {
  const std::string id = settings && settings->scheduleId ? *settings->scheduleId : std::string();
  const auto doc = saved.docs.find(id);
  if (doc == saved.docs.end()) return std::nullopt;
  return json::parse<Schedule>(doc->second.body);
}

bool hasBlock(const Library& library, const std::string& id) {
  return library.block(id) != nullptr;
}

// The source a program play gives: the program when more than one of its slots names a block
// of the library, that block when exactly one does, nothing otherwise.
std::optional<Source> programSource(const Library& library, const std::string& id) {
  const Program* program = library.program(id);
  if (program == nullptr) return std::nullopt;
  std::vector<const Slot*> playable;
  for (const Slot& slot : program->items) {
    if (hasBlock(library, slot.block)) playable.push_back(&slot);
  }
  // Slots are counted, not distinct blocks: slots A, B, B with only B in the library give two
  // playable ones, so the program plays; slots A, B give one, and B plays as a plain block.
  if (playable.size() > 1) return Source::program(id);
  if (playable.size() == 1) return Source::block(playable.front()->block);
  return std::nullopt;
}

// The first rule that applies, or nothing for the saver's own sign.
std::optional<Source> chosenSource(const Library& library, const std::optional<LinkSettings>& settings,
                                   const std::optional<Play>& play) {
  const bool anyBlock = !library.blocks.empty();
  // The schedule outranks the play selection, which is then only handed along with it. When the
  // schedule is asked for but did not decode, the rules below still apply.
  if (settings && settings->schedule == true && library.schedule && anyBlock) {
    return Source::schedule(play.value_or(Play::off()));
  }
  if (!play) return std::nullopt;
  if (play->kind == "random" && anyBlock) {
    std::vector<std::string> ids;
    for (const Block& block : library.blocks) ids.push_back(block.id);
    return Source::random(std::move(ids), RANDOM_SECONDS);
  }
  if (play->kind == "program" && play->id) return programSource(library, *play->id);
  if (play->kind == "block" && play->id && hasBlock(library, *play->id)) return Source::block(*play->id);
  return std::nullopt;
}

// Starts from the options the engine holds, so fields not set here carry over. The others are
// reset because values from an earlier build, such as places true and motionSpeed 0.5, would
// otherwise outlast the saver's sign.
SignOptions baseOptions(const Inputs& in) {
  SignOptions options = in.engineOptions;
  options.lang = in.lang;
  options.dots = 3;
  options.mirror = false;
  options.deskRows.reset();
  options.clockScale = 1;
  options.planeScale = 1;
  options.fxScale = 1;
  options.weather = in.weather;
  options.temp = in.temp;
  options.places = false;
  options.motionSpeed = 1;
  return options;
}

void applyLinked(const Inputs& in, SignContent& content, SignOptions& options) {
  const std::optional<LinkSettings> settings = decoded<LinkSettings>(in.saved.settings);
  std::vector<Block> blocks = documentsOf<Block>(in.saved, "block");
  sortById(blocks);
  Library library{std::move(blocks), documentsOf<Program>(in.saved, "program"),
                  scheduleOf(in.saved, settings)};
  const std::optional<Play> play = decoded<Play>(in.saved.play);
  if (settings) {
    options.dots = settings->dots.value_or(3);
    options.mirror = settings->mirror == true;
    options.lang = settings->lang.value_or(in.lang);
  }
  if (std::optional<Source> source = chosenSource(library, settings, play)) {
    content = SignContent{std::move(library), std::move(*source), std::nullopt};
  }
  // Assigned after the content may have been replaced, so the night window also reaches the
  // saver's own sign.
  content.night = settings ? settings->night : std::nullopt;
}

}  // namespace

std::pair<SignContent, SignOptions> build(const Inputs& in) {
  SignOptions options = baseOptions(in);
  SignContent content = SignContent::block(Samples::saver(in.look));
  if (in.saved.linked) applyLinked(in, content, options);
  if (content.source == Source::block(Samples::saverId())) {
    options.desk();
    options.places = true;
    options.motionSpeed = 0.5;
  }
  return {std::move(content), std::move(options)};
}

}  // namespace marquo::LinkContent
