/*
 * Cuts a socket message into records and builds the two fixed texts the client sends. `read`
 * splits the text at the separators and hands each non-empty piece to `readOne`, which parses it
 * and picks the kind, leaving objects without an integer "type" to `handshakeAnswer`. Nothing is
 * kept between calls.
 */
#include "saver/hub/hub_record.h"

#include "platform/json/json.h"

namespace marquo {
namespace {

constexpr std::int64_t INVOCATION = 1;
constexpr std::int64_t CLOSE = 7;

HubRecord handshakeAnswer(const json::Value& object) {
  HubRecord record;
  const auto error = object.find("error");
  if (error == object.end()) {
    record.kind = HubRecord::Kind::Accepted;
    return record;
  }
  record.kind = HubRecord::Kind::Refused;
  // An "error" of another type still refuses the handshake; only the text stays empty.
  if (error->is_string()) record.error = error->get<std::string>();
  return record;
}

}  // namespace

const std::string& HubRecord::handshake() {
  static const std::string text = std::string(R"({"protocol":"json","version":1})") + SEPARATOR;
  return text;
}

const std::string& HubRecord::ping() {
  static const std::string text = std::string(R"({"type":6})") + SEPARATOR;
  return text;
}

// The text {"type":6} 0x1E {"type":7} 0x1E, without the spaces, gives Ignored, then Close.
std::vector<HubRecord> HubRecord::read(std::string_view text) {
  std::vector<HubRecord> records;
  while (!text.empty()) {
    const std::size_t end = text.find(SEPARATOR);
    const std::string_view piece = text.substr(0, end);
    if (!piece.empty()) records.push_back(readOne(piece));
    // A last piece without a separator has been read by now. Going on would wrap `end + 1` to 0,
    // remove nothing and loop forever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return records;
}

HubRecord HubRecord::readOne(std::string_view piece) {
  HubRecord record;
  const std::optional<json::Value> parsed = json::parseValue(piece);
  if (!parsed || !parsed->is_object()) {
    record.kind = Kind::Malformed;
    return record;
  }
  const auto type = parsed->find("type");
  // Only an integer "type" makes a message record; anything else is the handshake answer.
  if (type == parsed->end() || !type->is_number_integer()) return handshakeAnswer(*parsed);
  if (*type == CLOSE) {
    record.kind = Kind::Close;
  } else if (*type == INVOCATION) {
    const auto target = parsed->find("target");
    if (target != parsed->end() && target->is_string()) {
      record.kind = Kind::Invocation;
      record.target = target->get<std::string>();
    }
  }
  return record;
}

}  // namespace marquo
