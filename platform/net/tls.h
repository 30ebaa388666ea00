#pragma once
// The TLS settings every client socket of this layer uses. Internal to platform/net.
#include <QSslConfiguration>
#include <optional>
#include <string>

#include "platform/log/log.h"

namespace marquo::net {

// The client configuration: the peer is always verified, its name against the host it was
// asked for; with `trustedCaPem` the one authority in it is trusted instead of the system's
// roots. None, with a log line, when that text holds no certificate.
std::optional<QSslConfiguration> clientTlsConfiguration(const std::optional<std::string>& trustedCaPem,
                                                        const log::Logger& log);

}  // namespace marquo::net
