#pragma once
// A library's shader source cut into its top-level items (function definitions, uniform and
// storage blocks, and everything else), so that each entry is compiled from only what it uses.
// A software driver keeps every uniform and storage block a shader declares, used or not, in
// each program and in the program's binary: compiled from the whole source, every program
// would carry every block of every pass.
//
// An entry keeps the functions and blocks it reaches by name, from its own function and from
// every other item (declarations of inputs, outputs, textures, constants and types, and the
// preprocessor's lines, all of which stay). What it does not reach is blanked out line for line,
// so the compiler's log gives the lines of the source. The cut reads names only, not the
// preprocessor's conditions: a name reached in any stage keeps its items in every stage, which
// keeps more than needed and never less.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace marquo::gpu {

class ShaderSource {
 public:
  explicit ShaderSource(std::string text);

  const std::string& text() const { return mText; }
  // The source for compiling `entry`: the items it does not reach blanked out. The whole
  // source when `entry` is empty.
  std::string forEntry(const std::string& entry) const;

 private:
  struct Item {
    std::size_t begin = 0, end = 0;    // the item's characters
    bool droppable = false;            // a function or a block
    std::vector<std::size_t> reaches;  // the droppable items of the names it reads
  };

  // Marks `from` and every item it reaches in `kept`.
  void keep(std::size_t from, std::vector<bool>& kept) const;

  std::string mText;
  std::vector<Item> mItems;
  std::map<std::string, std::vector<std::size_t>, std::less<>>
      mDefinedBy;  // the droppable items of each name
  // The items every entry keeps: those that are not droppable and all they reach. The names are
  // looked up once, here, so that cutting the source for each entry walks only item numbers.
  std::vector<bool> mAlwaysKept;
};

}  // namespace marquo::gpu
