#pragma once
// The records of the service's push hub as the client reads them.
//
// A message holds one or more records, each one JSON text followed by the record separator
// 0x1E. The client understands the handshake answer (an object without an integer "type":
// accepted unless it carries "error"), invocations ("type" 1 with a string "target"; their
// arguments are not read) and the close record ("type" 7). Every other integer "type" (the
// service's pings among them) is of no interest; a piece that is not a JSON object is
// malformed and skipped by the reader's caller.
#include <string>
#include <string_view>
#include <vector>

namespace marquo {

struct HubRecord {
  enum class Kind {
    Accepted,    // handshake answer without "error"
    Refused,     // handshake answer with "error"
    Invocation,  // "type" 1 with a string "target"
    Close,       // "type" 7
    Ignored,     // any other integer "type", or an invocation without a string "target"
    Malformed,   // not a JSON object
  };

  // The record separator that ends every record.
  static constexpr char SEPARATOR = '\x1e';
  // The two records the client sends, each with its separator.
  static const std::string& handshake();  // {"protocol":"json","version":1}
  static const std::string& ping();       // {"type":6}

  Kind kind = Kind::Ignored;
  std::string target;  // an invocation's target name
  std::string error;   // a refused handshake's "error" when it is a string

  // The records of one message's text, in order; empty pieces between separators are dropped.
  static std::vector<HubRecord> read(std::string_view text);
  // One record's JSON text, without its separator.
  static HubRecord readOne(std::string_view piece);
};

}  // namespace marquo
