#pragma once
// The drawing engine as the link uses it: the content and options it holds, what it shows and
// its last GPU time. The plug-in's is the process's `SignEngine` (`SharedSignEngine`). Main
// thread only.
#include <optional>
#include <string>

#include "engine/content/sign_content.h"
#include "engine/content/sign_options.h"

namespace marquo {

class LinkEngine {
 public:
  virtual ~LinkEngine() = default;

  virtual const SignContent& content() const = 0;
  // Assigning a value unequal to the held one starts the sign over.
  virtual void setContent(SignContent content) = 0;
  virtual const SignOptions& options() const = 0;
  virtual void setOptions(SignOptions options) = 0;
  // The id of the block shown now; none before anything shows.
  virtual std::optional<std::string> showing() const = 0;
  // GPU milliseconds of the last presented frame.
  virtual double lastGPU() const = 0;
};

}  // namespace marquo
