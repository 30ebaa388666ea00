/*
 * Turns store, read and remove into blocking libsecret calls. Storing goes straight to the
 * password call, while reading and removing first run one shared search that returns the matching
 * items or a failure text. Reading then takes the first unlocked match and loads its secret, and
 * removing walks all the matches. The GLib objects a search returns are held by owning pointers,
 * so early returns release them.
 */
#include "platform/secrets/secret_service_store.h"

#include <libsecret/secret.h>

#include <memory>

namespace marquo::secrets {

namespace {

// The static keeps one schema at a fixed address for all calls. Value-initialisation leaves the
// attribute after "account" with a null name, which is where libsecret stops reading the list.
const SecretSchema* schema() {
  static const SecretSchema made = [] {
    SecretSchema value{};
    value.name = "studio.pellwick.marquo.Secret";
    value.flags = SECRET_SCHEMA_NONE;
    value.attributes[0].name = "service";
    value.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    value.attributes[1].name = "account";
    value.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return value;
  }();
  return &made;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct ObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
struct ItemsFree {
  // Drops the reference held on each item as well as freeing the list nodes.
  void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using Service = std::unique_ptr<SecretService, ObjectUnref>;
using Items = std::unique_ptr<GList, ItemsFree>;

std::string errorText(const GError* error) {
  return error ? error->message : "no error given";
}

std::string describe(const ItemName& name) {
  return "\"" + name.service + "\" \"" + name.account + "\"";
}

}  // namespace

SecretServiceStore::SecretServiceStore(log::Logger log) : mLog(std::move(log)) {}

bool SecretServiceStore::store(const ItemName& name, std::string_view secret) {
  // The secret is handed over as a C string, which ends at its first NUL: "ab\0cd" would be stored
  // as "ab" and still report success.
  if (secret.find('\0') != std::string_view::npos) {
    mLog.error("secret store " + describe(name) + " refused: the secret holds a NUL byte");
    return false;
  }
  // A string_view need not end in a NUL, so the C call gets a terminated copy.
  const std::string text(secret);
  const std::string label = name.service + " " + name.account;
  GError* raw = nullptr;
  const gboolean stored = secret_password_store_sync(
      schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(), nullptr, &raw, "service",
      name.service.c_str(), "account", name.account.c_str(), nullptr);
  // Owns the error until return; `raw` stays valid for the log line below.
  const std::unique_ptr<GError, ErrorFree> error(raw);
  if (!stored) mLog.error("secret_password_store_sync " + describe(name) + " failed: " + errorText(raw));
  return stored;
}

namespace {

// Every item of that name, locked ones included; none, with the error, when the service
// cannot be asked.
struct Search {
  // Members are destroyed in reverse order, so the items are released before the service they came
  // from.
  Service service;
  Items items;
  std::string failure;
};

// Callers must test `failure` first: null items with an empty failure mean that nothing matched,
// while null items with a failure mean that nobody knows.
Search search(const ItemName& name) {
  Search found;
  GError* raw = nullptr;
  found.service.reset(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
  if (!found.service) {
    found.failure = "secret_service_get_sync failed: " + errorText(raw);
    if (raw) g_error_free(raw);
    return found;
  }
  GHashTable* attributes = secret_attributes_build(schema(), "service", name.service.c_str(), "account",
                                                   name.account.c_str(), nullptr);
  // Without the unlock and load-secrets flags the search neither prompts nor fetches secrets, so
  // read() has to load the secret itself.
  found.items.reset(secret_service_search_sync(found.service.get(), schema(), attributes, SECRET_SEARCH_ALL,
                                               nullptr, &raw));
  g_hash_table_unref(attributes);
  // An empty result is a null list too, so only the error tells a failed search from no match.
  if (raw) {
    found.failure = "secret_service_search_sync failed: " + errorText(raw);
    g_error_free(raw);
    found.items.reset();
  }
  return found;
}

SecretItem* itemAt(GList* link) {
  return static_cast<SecretItem*>(link->data);
}

}  // namespace

ReadResult SecretServiceStore::read(const ItemName& name) {
  const Search found = search(name);
  if (!found.failure.empty()) {
    mLog.error("secret read " + describe(name) + ": " + found.failure);
    return {ReadResult::Status::Failed, {}};
  }
  if (!found.items) return {ReadResult::Status::NoItem, {}};
  SecretItem* item = nullptr;
  // One unlocked match is enough. Locked is returned only when every match is locked.
  for (GList* link = found.items.get(); link && !item; link = link->next) {
    if (!secret_item_get_locked(itemAt(link))) item = itemAt(link);
  }
  if (!item) return {ReadResult::Status::Locked, {}};

  GError* raw = nullptr;
  if (!secret_item_load_secret_sync(item, nullptr, &raw)) {
    mLog.error("secret_item_load_secret_sync " + describe(name) + " failed: " + errorText(raw));
    if (raw) g_error_free(raw);
    return {ReadResult::Status::Failed, {}};
  }
  SecretValue* value = secret_item_get_secret(item);
  // Null when the value's content type is not plain text; that ends as Failed, not NoItem, because
  // the item exists.
  const gchar* text = value ? secret_value_get_text(value) : nullptr;
  ReadResult result{ReadResult::Status::Failed, {}};
  if (text) {
    result = {ReadResult::Status::Found, text};
  } else {
    mLog.error("secret read " + describe(name) + ": the item holds no text secret");
  }
  // `text` points into the value, so it is released only after the result has copied the string.
  if (value) secret_value_unref(value);
  return result;
}

bool SecretServiceStore::remove(const ItemName& name) {
  const Search found = search(name);
  if (!found.failure.empty()) {
    mLog.error("secret remove " + describe(name) + ": " + found.failure);
    return false;
  }
  // One failure does not stop the loop. With two matches, one of them locked, the other is still
  // deleted and the result is false; with no match the loop is skipped and the result is true.
  bool removed = true;
  for (GList* link = found.items.get(); link; link = link->next) {
    if (secret_item_get_locked(itemAt(link))) {
      mLog.error("secret remove " + describe(name) + ": the item's keyring is locked");
      removed = false;
      continue;
    }
    GError* raw = nullptr;
    if (!secret_item_delete_sync(itemAt(link), nullptr, &raw)) {
      mLog.error("secret_item_delete_sync " + describe(name) + " failed: " + errorText(raw));
      removed = false;
    }
    if (raw) g_error_free(raw);
  }
  return removed;
}

}  // namespace marquo::secrets
