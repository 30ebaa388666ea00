#pragma once
// HTTP/1.1 messages as the fake service reads and writes them: requests with a Content-Length
// body (or none), answers always with a Content-Length.
#include <QByteArray>
#include <optional>

#include "tests/fakes/fake_web_service.h"

namespace marquo::fakes {

struct ParsedRequest {
  RecordedRequest request;
};

// Takes one whole request off the front of `buffer`; none, leaving the buffer as it was, while
// the request is incomplete.
std::optional<ParsedRequest> takeRequest(QByteArray& buffer);

// The status line, the headers (Content-Length first) and the body.
QByteArray formatAnswer(const Answer& answer);

}  // namespace marquo::fakes
