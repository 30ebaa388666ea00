#pragma once
// One value of the screen-saver defaults: a string, an integer, a floating-point number, a
// boolean, data (bytes), or a list or dictionary of such values. An integer and a
// floating-point number are different kinds, also after a round trip through the file: 5 and
// 5.0 are not equal values.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace marquo::defaults {

using Data = std::vector<std::uint8_t>;

class Value {
 public:
  enum class Kind { String, Integer, Number, Boolean, Bytes, List, Dictionary };  // Bytes: data
  using List = std::vector<Value>;
  using Dictionary = std::map<std::string, Value, std::less<>>;

  Value(std::string text) : mContent(std::move(text)) {}
  Value(const char* text) : mContent(std::string(text)) {}
  Value(std::int64_t integer) : mContent(integer) {}
  Value(int integer) : mContent(static_cast<std::int64_t>(integer)) {}
  Value(double number) : mContent(number) {}
  Value(bool flag) : mContent(flag) {}
  Value(Data bytes) : mContent(std::move(bytes)) {}
  Value(List items) : mContent(std::move(items)) {}
  Value(Dictionary entries) : mContent(std::move(entries)) {}

  Kind kind() const { return static_cast<Kind>(mContent.index()); }

  // The content when the value is of that kind, else nullptr.
  const std::string* string() const { return std::get_if<std::string>(&mContent); }
  const std::int64_t* integer() const { return std::get_if<std::int64_t>(&mContent); }
  const double* number() const { return std::get_if<double>(&mContent); }
  const bool* boolean() const { return std::get_if<bool>(&mContent); }
  const Data* data() const { return std::get_if<Data>(&mContent); }
  const List* list() const { return std::get_if<List>(&mContent); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&mContent); }

  bool operator==(const Value& other) const { return mContent == other.mContent; }

 private:
  // In the order of `Kind`.
  std::variant<std::string, std::int64_t, double, bool, Data, List, Dictionary> mContent;
};

}  // namespace marquo::defaults
