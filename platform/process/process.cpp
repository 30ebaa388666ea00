#include "platform/process/process.h"

namespace marquo::process {

Process::~Process() = default;
Processes::~Processes() = default;

}  // namespace marquo::process
