/*
 * Maps a request method to its HTTP verb; a value outside the enumeration comes out as GET.
 */
#include "platform/net/request.h"

namespace marquo::net {

std::string_view methodName(Method method) {
  switch (method) {
    case Method::Get:
      return "GET";
    case Method::Post:
      return "POST";
    case Method::Patch:
      return "PATCH";
    case Method::Delete:
      return "DELETE";
  }
  return "GET";
}

}  // namespace marquo::net
