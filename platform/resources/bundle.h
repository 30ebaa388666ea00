#pragma once
// A resource bundle is a folder of named resources ("Shaders.glsl", "fonts/Jost.ttf",
// "strings.json"). A resource is found by name and type ("strings", "json"), in a named
// subfolder when one is given, else at the top level. Bundles are plain values: the engine
// holds one and a caller can replace it at run time (the installer points the engine at the
// plug-in bundle's resources).
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace marquo {

class Bundle {
 public:
  Bundle() = default;
  explicit Bundle(std::filesystem::path resources);

  // The resources of the bundle that holds the library or program containing `address`:
  // the folder "../Resources" beside the file that holds it (a library in Contents/MacOS).
  // MARQUO_RESOURCES overrides it, for running from a source tree by hand.
  static Bundle containing(const void* address);

  const std::filesystem::path& root() const { return mRoot; }
  bool empty() const { return mRoot.empty(); }

  // The path of "name.type" in `subfolder` (or at the top when the subfolder is empty, or
  // when it has no such file); nothing when neither exists. An empty type looks for "name".
  // Names and types that would leave the bundle ("..", "/") find nothing.
  std::optional<std::filesystem::path> find(std::string_view name, std::string_view type,
                                            std::string_view subfolder = {}) const;

  // Every regular file of the given type in `subfolder` (the top when empty), sorted by name.
  std::vector<std::filesystem::path> all(std::string_view type, std::string_view subfolder = {}) const;

  bool operator==(const Bundle&) const = default;

 private:
  std::filesystem::path mRoot;
};

}  // namespace marquo
