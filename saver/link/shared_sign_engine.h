#pragma once
// The process's `SignEngine` as the link's engine.
#include "saver/link/link_engine.h"

namespace marquo {

class SharedSignEngine final : public LinkEngine {
 public:
  const SignContent& content() const override;
  void setContent(SignContent content) override;
  const SignOptions& options() const override;
  void setOptions(SignOptions options) override;
  std::optional<std::string> showing() const override;
  double lastGPU() const override;
};

}  // namespace marquo
