#pragma once
// The header fields of a request or a response, in the order they were given or received.
// Names are kept as written; lookup ignores ASCII case, as HTTP field names do.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marquo::net {

struct Header {
  std::string name;
  std::string value;

  bool operator==(const Header&) const = default;
};

class Headers {
 public:
  Headers() = default;
  Headers(std::initializer_list<Header> fields) : mFields(fields) {}

  void add(std::string name, std::string value);
  // The value of the first field of that name, whatever the case of either; none when absent.
  std::optional<std::string> value(std::string_view name) const;
  bool contains(std::string_view name) const { return value(name).has_value(); }
  const std::vector<Header>& fields() const { return mFields; }
  bool empty() const { return mFields.empty(); }

  bool operator==(const Headers&) const = default;

 private:
  std::vector<Header> mFields;
};

// Whether two header names are the same field: equal but for ASCII case.
bool sameFieldName(std::string_view left, std::string_view right);

}  // namespace marquo::net
