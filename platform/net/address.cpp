/*
 * Parses an address strictly and rebuilds it stripped for logging; text lacking a scheme or host
 * is replaced whole, so none of it is echoed.
 */
#include "platform/net/address.h"

#include <QUrl>

namespace marquo::net {

std::string redactedAddress(std::string_view address) {
  const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return "(invalid address)";
  const QUrl shown = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
  return shown.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace marquo::net
