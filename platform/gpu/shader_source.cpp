/*
 * Scans GLSL text once, without a full parser: bracket depth and the names read so far tell where
 * each top-level item ends, whether it can be dropped and what it may refer to. The names are then
 * resolved to item numbers, giving a graph that `keep` walks. `forEntry` starts from the items
 * kept for every entry, adds what its own entry reaches, and copies the text around the rest. That
 * copying relies on the items being stored in text order without overlap.
 */
#include "platform/gpu/shader_source.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace marquo::gpu {

namespace {

bool startsName(char c) {
  // The cast matters for bytes above 127: a negative `char` is outside what the <cctype> functions
  // accept.
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool inName(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Past a comment starting at `i`, or `i` itself when none starts there.
std::size_t pastComment(const std::string& s, std::size_t i) {
  if (s.compare(i, 2, "//") == 0) {
    // The newline itself is left unread, so the constructor still sees it and can take a `#` on
    // the next line for a directive.
    const std::size_t end = s.find('\n', i);
    return end == std::string::npos ? s.size() : end;
  }
  if (s.compare(i, 2, "/*") == 0) {
    const std::size_t end = s.find("*/", i + 2);
    return end == std::string::npos ? s.size() : end + 2;
  }
  return i;
}

// Past the preprocessor line starting at `i` (its continued lines too), before its newline.
std::size_t pastDirective(const std::string& s, std::size_t i) {
  while (i < s.size() && s[i] != '\n') {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    ++i;
  }
  return i;
}

}  // namespace

ShaderSource::ShaderSource(std::string text) : mText(std::move(text)) {
  const std::string& s = mText;
  std::vector<std::vector<std::string_view>> uses;  // the names each item reads
  bool lineStart = true;                            // only blanks since the last newline
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (std::size_t past = pastComment(s, i); past != i) {
      i = past;
      continue;
    }
    if (c == '#' && lineStart) {
      i = pastDirective(s, i);
      continue;
    }
    lineStart = false;

    // An item: up to a `;` outside brackets, or to the closing brace of a function's body.
    Item item;
    item.begin = i;
    // One entry per item, in the order of `mItems`, so that `uses[k]` belongs to `mItems[k]` in
    // the second pass.
    std::vector<std::string_view>& itemUses = uses.emplace_back();
    int depth = 0;
    char last = 0;  // the last character read outside comments, spaces and names
    bool function = false, block = false, afterBody = false;
    std::string_view lastName, functionName, instanceName;
    std::vector<std::string_view> members;
    for (; i < s.size(); ++i) {
      if (std::size_t past = pastComment(s, i); past != i) {
        i = past - 1;
        continue;
      }
      const char d = s[i];
      if (std::isspace(static_cast<unsigned char>(d))) continue;
      // Read whole, so that the suffix of `0.5f` is not taken for a use of something named `f`.
      if (std::isdigit(static_cast<unsigned char>(d))) {  // a number, suffixes and exponents included
        while (i + 1 < s.size() && (inName(s[i + 1]) || s[i + 1] == '.')) ++i;
        last = '0';
        continue;
      }
      if (startsName(d)) {
        std::size_t end = i;
        while (end < s.size() && inName(s[end])) ++end;
        lastName = std::string_view(s).substr(i, end - i);
        itemUses.push_back(lastName);
        if (afterBody && depth == 0) instanceName = lastName;
        i = end - 1;
        last = 'a';
        continue;
      }
      // Only the first `(` outside brackets counts. In `layout(std140) uniform P {` it gives
      // `layout`, which goes unused: the `{` follows a name rather than a `)`, so the item is not
      // a function.
      if (d == '(' && depth == 0 && functionName.empty() && !block) functionName = lastName;
      if (d == '{' && depth == 0) {
        if (last == ')') {
          function = true;
        } else {
          for (std::string_view name : itemUses)
            if (name == "uniform" || name == "buffer") block = true;
        }
      }
      // Tested before the depth changes, so a `[` still counts at the member's own level. `vec4 a,
      // b[2];` gives `a` at the comma and `b` at the bracket; the `;` adds nothing, as it follows
      // a `]`.
      if (block && depth == 1 && (d == ';' || d == '[' || d == ',') && last == 'a')
        members.push_back(lastName);
      if (d == '{' || d == '(' || d == '[') ++depth;
      if (d == '}' || d == ')' || d == ']') --depth;
      last = d;
      if (d == '}' && depth == 0) {
        if (function) {
          ++i;
          break;
        }
        if (block) afterBody = true;
      }
      if (d == ';' && depth == 0) {
        ++i;
        break;
      }
    }
    item.end = i;
    const std::size_t index = mItems.size();
    if (function && !functionName.empty()) {
      item.droppable = true;
      // Overloads share one name and are kept or dropped together.
      mDefinedBy[std::string(functionName)].push_back(index);
    } else if (block) {
      item.droppable = true;
      // With an instance name, members are reached only through it: `uniform P { vec4 tint; }
      // params;` is found by `params`, and without `params` by `tint`.
      if (!instanceName.empty()) members = {instanceName};
      for (std::string_view name : members) mDefinedBy[std::string(name)].push_back(index);
    }
    mItems.push_back(std::move(item));
  }

  // Done after the scan, once every definition is known. A function also reaches itself through
  // its own name, which `keep` tolerates.
  for (std::size_t k = 0; k < mItems.size(); ++k) {
    std::vector<std::size_t>& reaches = mItems[k].reaches;
    for (std::string_view name : uses[k])
      if (auto found = mDefinedBy.find(name); found != mDefinedBy.end())
        reaches.insert(reaches.end(), found->second.begin(), found->second.end());
    std::sort(reaches.begin(), reaches.end());
    reaches.erase(std::unique(reaches.begin(), reaches.end()), reaches.end());
  }
  mAlwaysKept.assign(mItems.size(), false);
  for (std::size_t k = 0; k < mItems.size(); ++k)
    if (!mItems[k].droppable) keep(k, mAlwaysKept);
}

void ShaderSource::keep(std::size_t from, std::vector<bool>& kept) const {
  // An item already marked has had all it reaches marked too, so stopping here loses nothing, even
  // when `kept` began as a copy of `mAlwaysKept`.
  if (kept[from]) return;
  kept[from] = true;
  std::vector<std::size_t> next{from};
  while (!next.empty()) {
    const std::size_t k = next.back();
    next.pop_back();
    for (std::size_t reached : mItems[k].reaches)
      if (!kept[reached]) {
        // Marked when queued, not when visited, so each item is queued at most once and cycles
        // end.
        kept[reached] = true;
        next.push_back(reached);
      }
  }
}

std::string ShaderSource::forEntry(const std::string& entry) const {
  if (entry.empty()) return mText;
  std::vector<bool> kept = mAlwaysKept;
  // An entry no item defines adds nothing: the result then holds just what every entry keeps.
  if (auto found = mDefinedBy.find(entry); found != mDefinedBy.end())
    for (std::size_t k : found->second) keep(k, kept);
  std::string out;
  out.reserve(mText.size());
  std::size_t at = 0;
  for (std::size_t k = 0; k < mItems.size(); ++k) {
    if (kept[k]) continue;
    out.append(mText, at, mItems[k].begin - at);
    for (std::size_t c = mItems[k].begin; c < mItems[k].end; ++c)
      if (mText[c] == '\n') out += '\n';
    at = mItems[k].end;
  }
  out.append(mText, at, std::string::npos);
  return out;
}

}  // namespace marquo::gpu
