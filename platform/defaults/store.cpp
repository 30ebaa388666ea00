#include "platform/defaults/store.h"

namespace marquo::defaults {

Store::Store(std::string_view module) : Store(standardPath(module)) {}

Store::Store(std::optional<std::filesystem::path> path) {
  if (path) {
    mPath = std::move(*path);
    mUsable = true;
  }
}

Store Store::atPath(std::filesystem::path path) {
  return Store(std::optional<std::filesystem::path>(std::move(path)));
}

std::optional<std::filesystem::path> Store::standardPath(std::string_view) {
  return std::nullopt;
}

bool Store::synchronize() {
  return false;
}

std::optional<Value> Store::value(std::string_view) const {
  return std::nullopt;
}

bool Store::set(std::string_view key, const Value& value) {
  return write(key, value);
}

bool Store::remove(std::string_view key) {
  return write(key, std::nullopt);
}

bool Store::write(std::string_view, const std::optional<Value>&) {
  return false;
}

}  // namespace marquo::defaults
