#include "platform/gpu/shader_source.h"

#include <cctype>
#include <set>

namespace marquo::gpu {

namespace {

bool startsName(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool inName(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Past a comment starting at `i`, or `i` itself when none starts there.
std::size_t pastComment(const std::string& s, std::size_t i) {
  if (s.compare(i, 2, "//") == 0) {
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
  bool lineStart = true;  // only blanks since the last newline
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
    int depth = 0;
    char last = 0;  // the last character read outside comments, spaces and names
    bool function = false, block = false, afterBody = false;
    std::string lastName, functionName, instanceName;
    std::vector<std::string> members;
    for (; i < s.size(); ++i) {
      if (std::size_t past = pastComment(s, i); past != i) {
        i = past - 1;
        continue;
      }
      const char d = s[i];
      if (std::isspace(static_cast<unsigned char>(d))) continue;
      if (std::isdigit(static_cast<unsigned char>(d))) {  // a number, suffixes and exponents included
        while (i + 1 < s.size() && (inName(s[i + 1]) || s[i + 1] == '.')) ++i;
        last = '0';
        continue;
      }
      if (startsName(d)) {
        std::size_t end = i;
        while (end < s.size() && inName(s[end])) ++end;
        lastName = s.substr(i, end - i);
        item.uses.push_back(lastName);
        if (afterBody && depth == 0) instanceName = lastName;
        i = end - 1;
        last = 'a';
        continue;
      }
      if (d == '(' && depth == 0 && functionName.empty() && !block) functionName = lastName;
      if (d == '{' && depth == 0) {
        if (last == ')') {
          function = true;
        } else {
          for (const std::string& name : item.uses)
            if (name == "uniform" || name == "buffer") block = true;
        }
      }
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
      mDefinedBy[functionName].push_back(index);
    } else if (block) {
      item.droppable = true;
      if (!instanceName.empty()) members = {instanceName};
      for (const std::string& name : members) mDefinedBy[name].push_back(index);
    }
    mItems.push_back(std::move(item));
  }
}

std::string ShaderSource::forEntry(const std::string& entry) const {
  if (entry.empty()) return mText;
  std::vector<bool> kept(mItems.size(), false);
  std::vector<std::string> names{entry};
  for (std::size_t k = 0; k < mItems.size(); ++k)
    if (!mItems[k].droppable) {
      kept[k] = true;
      names.insert(names.end(), mItems[k].uses.begin(), mItems[k].uses.end());
    }
  std::set<std::string> seen;
  while (!names.empty()) {
    std::string name = std::move(names.back());
    names.pop_back();
    if (!seen.insert(name).second) continue;
    auto found = mDefinedBy.find(name);
    if (found == mDefinedBy.end()) continue;
    for (std::size_t k : found->second) {
      if (kept[k]) continue;
      kept[k] = true;
      names.insert(names.end(), mItems[k].uses.begin(), mItems[k].uses.end());
    }
  }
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
