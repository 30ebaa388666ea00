#pragma once
// The screen-saver defaults of one module: named values that every process of the module (the
// preview and the full-screen host) reads and writes.
//
// The store is one JSON file, "<config>/marquo/<module>.json", with <config> the folder in
// $XDG_CONFIG_HOME when it is an absolute path, else ".config" in the user's home; a test
// gives its own path. The file is one JSON object, a member a key, in this form:
//   string      "text"
//   integer     12          (always without a fraction or exponent)
//   number      12.0, 0.5   (always with a fraction or an exponent)
//   boolean     true
//   data        {"$data": "<base64 of the bytes, RFC 4648, with padding>"}
//   list        [ ... ]
//   dictionary  { ... }     (a key that begins with "$" is written with one more "$" in
//                            front, so that no dictionary reads as data)
// A member in any other form (null, say) is kept in the file untouched and reads as absent.
//
// Reads come from the copy the store holds; `synchronize` refreshes that copy from the file,
// so a process sees what another one wrote. Every write is a read-modify-write of its one key
// under an exclusive `flock` of the sibling lock file "<module>.json.lock": the file is read
// afresh, the key set or removed, and the whole is written to a temporary file in the same
// folder, flushed to disk and renamed over the file. Two processes writing different keys at
// once therefore never lose each other's keys, and a reader never sees half a file. A write
// also refreshes the held copy with everything the file holds.
//
// A file that is not a JSON object (corrupt, cut short) reads as empty; it is renamed aside to
// "<module>.json.corrupt-<UTC time>" (with a counter when that name is taken) under the lock,
// with an error in the log, and is never overwritten. A missing file reads as empty.
//
// A store reads its file when it is made. One thread at a time per store object (the system
// uses them on the main thread); any number of store objects and processes may share a file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/defaults/value.h"
#include "platform/json/json.h"

namespace marquo::defaults {

class Store {
 public:
  // The defaults of `module` ("studio.pellwick.marquo.saver") at the standard path. A module
  // name that could leave the folder (empty, "/" inside, a leading ".") is refused with a log
  // line; such a store holds nothing and refuses every write.
  explicit Store(std::string_view module);
  // The defaults kept in the file at `path`.
  static Store atPath(std::filesystem::path path);

  // The standard file of `module`; nothing for a refused name or when no home is known.
  static std::optional<std::filesystem::path> standardPath(std::string_view module);

  const std::filesystem::path& path() const { return mPath; }

  // Re-reads the file. False when it could not be read (the held copy then stays as it was)
  // or was corrupt (the copy is then empty).
  bool synchronize();

  // The value under `key`, absent when there is none or it is not in one of the forms above.
  std::optional<Value> value(std::string_view key) const;
  // The same, only when of that kind; `number` gives no integer and `integer` no number.
  std::optional<std::string> string(std::string_view key) const;
  std::optional<std::int64_t> integer(std::string_view key) const;
  std::optional<double> number(std::string_view key) const;
  std::optional<bool> boolean(std::string_view key) const;
  std::optional<Data> data(std::string_view key) const;

  // Writes one key (see above). A number that is not finite is refused. False, with the
  // failing call in the log, when the file could not be written; the held copy then keeps the
  // new value for this process.
  bool set(std::string_view key, const Value& value);
  // Removes one key the same way; removing a key that is not there still succeeds.
  bool remove(std::string_view key);

 private:
  struct Located {};
  Store(Located, std::optional<std::filesystem::path> path);
  bool write(std::string_view key, const std::optional<Value>& value);

  std::filesystem::path mPath;
  bool mUsable = false;
  json::Value mContent = json::Value::object();
};

}  // namespace marquo::defaults
