/*
 * Converts the link state to and from its stored JSON. Document bodies, play and settings are JSON
 * texts carried as Base64 strings, so reading goes through wrapper types that decode them before
 * the plain bytes move into LinkSaved. Both writers share one object builder, and reading yields a
 * state only when the text parses and its fields are accepted.
 */
#include "saver/link/link_saved.h"

#include "platform/json/base64.h"
#include "platform/json/json.h"

namespace marquo {
namespace {

// Bytes carried as a Base64 string.
struct Encoded {
  std::string bytes;
};

bool fromJson(const json::Value& value, Encoded& out) {
  std::string text;
  if (!json::fromJson(value, text)) return false;
  const std::optional<std::vector<std::uint8_t>> bytes = json::decodeBase64(text);
  if (!bytes) {
    json::detail::fail(": not Base64");
    return false;
  }
  out.bytes.assign(bytes->begin(), bytes->end());
  return true;
}

std::string base64(const std::string& bytes) {
  return json::encodeBase64(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

struct StoredDoc {
  std::string kind;
  Encoded body;
};

bool fromJson(const json::Value& value, StoredDoc& out) {
  return json::Fields(value).required("kind", out.kind).required("body", out.body).ok();
}

struct DocTable {
  std::map<std::string, LinkDoc> docs;
};

bool fromJson(const json::Value& value, DocTable& out) {
  if (!value.is_object()) {
    json::detail::fail(": expected an object");
    return false;
  }
  // One bad entry rejects the whole table, and with it the state; out may by then hold the entries
  // before it, which fromStored drops.
  for (const auto& [id, entry] : value.items()) {
    StoredDoc doc;
    if (!fromJson(entry, doc)) {
      json::detail::failInside(id);
      return false;
    }
    out.docs[id] = LinkDoc{std::move(doc.kind), std::move(doc.body.bytes)};
  }
  return true;
}

}  // namespace

std::optional<LinkSaved> LinkSaved::fromStored(std::string_view bytes) {
  const std::optional<json::Value> value = json::parseValue(bytes);
  if (!value) return std::nullopt;
  // The decoders report failures through state outside their arguments, so what an earlier decode
  // left there is cleared first.
  json::detail::clearFailure();
  LinkSaved saved;
  DocTable table;
  std::optional<Encoded> play;
  std::optional<Encoded> settings;
  const bool ok = json::Fields(*value)
                      .required("linked", saved.linked)
                      .required("rev", saved.rev)
                      .required("docs", table)
                      .optional("play", play)
                      .optional("settings", settings)
                      .optional("code", saved.code)
                      .required("codeUntil", saved.codeUntil)
                      .optional("token", saved.token)
                      .ok();
  if (!ok) return std::nullopt;
  saved.docs = std::move(table.docs);
  if (play) saved.play = std::move(play->bytes);
  if (settings) saved.settings = std::move(settings->bytes);
  return saved;
}

std::string LinkSaved::stored() const {
  return json::dump(storedObject());
}

// The token is added on top of the ordinary object from the argument, so the token member plays no
// part in what is written.
std::string LinkSaved::storedWithToken(const std::string& legacyToken) const {
  json::Value object = storedObject();
  object["token"] = legacyToken;
  return json::dump(object);
}

// Leaves the token out, so stored() cannot write it. Base64 keeps each JSON text byte for byte
// inside the outer JSON: a body of {} becomes "e30=".
json::Value LinkSaved::storedObject() const {
  json::Value docTable = json::Value::object();
  for (const auto& [id, doc] : docs) {
    docTable[id] = json::Value{{"kind", doc.kind}, {"body", base64(doc.body)}};
  }
  json::Value object = json::Value::object();
  object["linked"] = linked;
  object["rev"] = rev;
  object["docs"] = std::move(docTable);
  if (play) object["play"] = base64(*play);
  if (settings) object["settings"] = base64(*settings);
  if (code) object["code"] = *code;
  object["codeUntil"] = codeUntil;
  return object;
}

}  // namespace marquo
