/*
 * Passes each call of the link's engine interface on to the object `SignEngine::shared()` returns,
 * asking for it anew every time. The class holds no state, so its instances are interchangeable
 * and all act on the same sign.
 */
#include "saver/link/shared_sign_engine.h"

#include "engine/core/sign_engine.h"

namespace marquo {

const SignContent& SharedSignEngine::content() const {
  return SignEngine::shared().content();
}
void SharedSignEngine::setContent(SignContent content) {
  SignEngine::shared().setContent(std::move(content));
}
const SignOptions& SharedSignEngine::options() const {
  return SignEngine::shared().options();
}
void SharedSignEngine::setOptions(SignOptions options) {
  SignEngine::shared().setOptions(std::move(options));
}
std::optional<std::string> SharedSignEngine::showing() const {
  return SignEngine::shared().showing();
}
double SharedSignEngine::lastGPU() const {
  return SignEngine::shared().lastGPU();
}

}  // namespace marquo
