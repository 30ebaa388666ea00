/*
 * Gives each failure kind its fixed wording for log lines; a value outside the enumeration reads
 * as a failed connection.
 */
#include "platform/net/response.h"

namespace marquo::net {

std::string_view failureName(Failure failure) {
  switch (failure) {
    case Failure::InvalidRequest:
      return "invalid request";
    case Failure::ConnectionFailed:
      return "connection failed";
    case Failure::TimedOut:
      return "timed out";
    case Failure::TlsRefused:
      return "TLS refused";
  }
  return "connection failed";
}

}  // namespace marquo::net
