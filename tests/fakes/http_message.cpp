/*
 * Turns raw bytes from a client into requests and scripted answers back into bytes. Reading works
 * on a buffer that the caller keeps filling: a request comes off its front once head and body are
 * both there, and until then the buffer stays untouched. Header names are compared without regard
 * to ASCII case, in the lookup that tests use and in the search for the body's length.
 */
#include "tests/fakes/http_message.h"

#include <QList>
#include <string>

namespace marquo::fakes {

namespace {

const char* reasonPhrase(int status) {
  switch (status) {
    case 101:
      return "Switching Protocols";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

char lowerAscii(char letter) {
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter + 32) : letter;
}

}  // namespace

std::optional<std::string> fieldValue(const FieldList& fields, std::string_view name) {
  for (const auto& [field, value] : fields) {
    if (field.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = lowerAscii(field[i]) == lowerAscii(name[i]);
    if (same) return value;
  }
  return std::nullopt;
}

std::optional<ParsedRequest> takeRequest(QByteArray& buffer) {
  const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
  if (headEnd < 0) return std::nullopt;
  // Splitting at '\n' leaves a '\r' at the end of a line; the `trimmed` calls below remove it.
  const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
  const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
  if (requestLine.size() < 2) return std::nullopt;
  ParsedRequest parsed;
  RecordedRequest& request = parsed.request;
  request.method = requestLine[0].toStdString();
  const QByteArray target = requestLine[1];
  const qsizetype question = target.indexOf('?');
  // "/a?b=1" gives the path "/a" and the query "b=1".
  request.path = (question < 0 ? target : target.left(question)).toStdString();
  if (question >= 0) request.query = target.mid(question + 1).toStdString();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    // Skips a line without a colon or with nothing before it.
    if (colon <= 0) continue;
    request.headers.emplace_back(lines[i].left(colon).trimmed().toStdString(),
                                 lines[i].mid(colon + 1).trimmed().toStdString());
  }
  const std::optional<std::string> length = request.header("content-length");
  bool readable = true;
  const qsizetype bodyLength = length ? QByteArray::fromStdString(*length).toLongLong(&readable) : 0;
  if (!readable || bodyLength < 0) return std::nullopt;
  // The 4 is the blank line's "\r\n\r\n": after "GET /a HTTP/1.1" alone, headEnd is 15 and the
  // body starts at 19.
  const qsizetype bodyStart = headEnd + 4;
  if (buffer.size() < bodyStart + bodyLength) return std::nullopt;
  request.body = buffer.mid(bodyStart, bodyLength).toStdString();
  // Bytes after the body stay in front for the next call, so requests sent back to back are taken
  // one by one.
  buffer.remove(0, bodyStart + bodyLength);
  return parsed;
}

QByteArray formatAnswer(const Answer& answer) {
  std::string text = "HTTP/1.1 " + std::to_string(answer.status) + " " + reasonPhrase(answer.status) + "\r\n";
  // Counted in bytes, not characters, as the client needs to find the body's end.
  text += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
  for (const auto& [name, value] : answer.headers) text += name + ": " + value + "\r\n";
  text += "\r\n" + answer.body;
  return QByteArray::fromStdString(text);
}

}  // namespace marquo::fakes
