#pragma once
// Addresses in log lines.
#include <string>
#include <string_view>

namespace marquo::net {

// The address without its user information, query and fragment: "wss://host/hub/sign" for
// "wss://host/hub/sign?access_token=…". Every log line of this layer names addresses this way,
// since a query may carry a token. Text that is no address at all gives "(invalid address)".
std::string redactedAddress(std::string_view address);

}  // namespace marquo::net
