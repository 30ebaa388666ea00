/*
 * Builds a client socket's TLS settings from Qt's defaults with peer verification switched on, or
 * none when the given authority text is unusable.
 */
#include "platform/net/tls.h"

#include <QSslCertificate>

namespace marquo::net {

std::optional<QSslConfiguration> clientTlsConfiguration(const std::optional<std::string>& trustedCaPem,
                                                        const log::Logger& log) {
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (trustedCaPem) {
    const QList<QSslCertificate> authorities =
        QSslCertificate::fromData(QByteArray::fromStdString(*trustedCaPem), QSsl::Pem);
    // Unparsable PEM shows only as an empty list, so this test must precede its use.
    if (authorities.isEmpty()) {
      log.error("the trusted certificate authority holds no PEM certificate");
      return std::nullopt;
    }
    configuration.setCaCertificates(authorities);
  }
  return configuration;
}

}  // namespace marquo::net
