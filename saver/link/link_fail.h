#pragma once
// Why a call to the web control service failed: an answer outside 200...299, or no answer.
namespace marquo {

struct LinkFail {
  enum class Kind { Status, Offline };

  Kind kind = Kind::Offline;
  int code = 0;  // the HTTP status for `Status`

  static LinkFail status(int httpStatus) { return LinkFail{Kind::Status, httpStatus}; }
  static LinkFail offline() { return LinkFail{Kind::Offline, 0}; }

  bool operator==(const LinkFail&) const = default;
};

}  // namespace marquo
