#pragma once
// An engine that records which of content and options the link set, in order.
#include <optional>
#include <string>
#include <vector>

#include "saver/link/link_engine.h"

namespace marquo::testing {

class RecordingEngine final : public LinkEngine {
 public:
  const SignContent& content() const override { return mContent; }
  void setContent(SignContent content) override {
    mContent = std::move(content);
    calls.push_back("content");
  }
  const SignOptions& options() const override { return mOptions; }
  void setOptions(SignOptions options) override {
    mOptions = std::move(options);
    calls.push_back("options");
  }
  std::optional<std::string> showing() const override { return shown; }
  double lastGPU() const override { return gpu; }

  std::vector<std::string> calls;  // "options" and "content", in the order they were set
  std::optional<std::string> shown;
  double gpu = 0;

 private:
  SignContent mContent;
  SignOptions mOptions;
};

}  // namespace marquo::testing
