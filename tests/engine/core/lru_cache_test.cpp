#include "engine/core/lru_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace marquo {
namespace {

TEST(LruCache, DropsTheLeastRecentlyUsedAndCountsHitsAndMisses) {
  LruCache<int> cache(3);
  for (int i = 0; i < 3; ++i) cache.insert(std::to_string(i), i);
  EXPECT_TRUE(cache.find("0"));  // 0 is used again: 1 is now the oldest
  EXPECT_FALSE(cache.find("9"));
  cache.insert("3", 3);
  EXPECT_EQ(cache.size(), 4u) << "inserting drops nothing";
  cache.trim();
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_FALSE(cache.contains("1"));
  for (const char* key : {"0", "2", "3"}) EXPECT_TRUE(cache.contains(key)) << key;
  EXPECT_EQ(cache.hits(), 1);
  EXPECT_EQ(cache.misses(), 1);
  const int* three = cache.find("3");
  EXPECT_TRUE(three && *three == 3);
}

TEST(LruCache, TrimKeepsTheEntryItIsToldToKeepEvenWhenOldest) {
  LruCache<std::string> cache(1);
  cache.insert("old", "a");
  cache.insert("new", "b");
  cache.insert("newer", "c");
  cache.trim("old");
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_TRUE(cache.contains("old"));
  // Replacing an entry keeps one entry under the key, with the new value.
  cache.insert("old", "d");
  EXPECT_EQ(cache.size(), 1u);
  const std::string* value = cache.find("old");
  EXPECT_TRUE(value && *value == "d");
}

}  // namespace
}  // namespace marquo
