/*
 * Checks how hub text is cut into records and how each piece is classified, and pins the exact
 * bytes of the two records the client sends. The reading test is a table: each text goes through
 * HubRecord::read, and the kinds and invocation targets that come back are compared, in order,
 * with the expected lists. A malformed piece yields a record of its own, so it neither hides nor
 * ends the reading of the pieces after it.
 */
#include "saver/hub/hub_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marquo {
namespace {

using Kind = HubRecord::Kind;

TEST(HubRecord, TheClientsRecordsAreExactAndEndWithTheSeparator) {
  EXPECT_EQ(HubRecord::handshake(), std::string("{\"protocol\":\"json\",\"version\":1}\x1e"));
  EXPECT_EQ(HubRecord::ping(), std::string("{\"type\":6}\x1e"));
}

TEST(HubRecord, EachPieceIsReadAloneAndEmptyPiecesAreDropped) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Kind> kinds;
    std::vector<std::string> targets;  // of the invocations, in order
  };
  // A \x1e escape takes in all hex digits that follow it, so a piece written straight after one
  // must not begin with 0-9 or a-f. 18446744073709551615 is the largest unsigned 64-bit value: a
  // type beyond the signed range still counts as an integer and is ignored, not taken for a
  // handshake answer.
  const std::vector<Case> cases = {
      {"handshake answer, invocation, ping",
       "{}\x1e{\"type\":1,\"target\":\"SignChanged\",\"arguments\":[]}\x1e{\"type\":6}\x1e",
       {Kind::Accepted, Kind::Invocation, Kind::Ignored},
       {"SignChanged"}},
      {"empty pieces between separators",
       "\x1e\x1e{\"type\":1,\"target\":\"A\"}\x1e\x1e",
       {Kind::Invocation},
       {"A"}},
      {"last record without separator", "{\"type\":7}", {Kind::Close}, {}},
      {"not JSON, not an object, then an invocation",
       "nope\x1e[1]\x1e\"text\"\x1e{\"type\":1,\"target\":\"B\"}\x1e",
       {Kind::Malformed, Kind::Malformed, Kind::Malformed, Kind::Invocation},
       {"B"}},
      {"invocation without a string target",
       "{\"type\":1}\x1e{\"type\":1,\"target\":5}\x1e{\"type\":1,\"target\":null}\x1e",
       {Kind::Ignored, Kind::Ignored, Kind::Ignored},
       {}},
      {"handshake refused", "{\"error\":\"Unsupported protocol\"}\x1e", {Kind::Refused}, {}},
      {"error of any type refuses", "{\"error\":null}\x1e", {Kind::Refused}, {}},
      {"a type that is no integer is a handshake answer",
       "{\"type\":\"1\"}\x1e{\"type\":1.5}\x1e",
       {Kind::Accepted, Kind::Accepted},
       {}},
      {"other message types",
       "{\"type\":3,\"invocationId\":\"1\"}\x1e{\"type\":-1}\x1e{\"type\":18446744073709551615}\x1e",
       {Kind::Ignored, Kind::Ignored, Kind::Ignored},
       {}},
      {"only separators", "\x1e\x1e", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<HubRecord> records = HubRecord::read(c.text);
    std::vector<Kind> kinds;
    std::vector<std::string> targets;
    for (const HubRecord& record : records) {
      kinds.push_back(record.kind);
      if (record.kind == Kind::Invocation) targets.push_back(record.target);
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(targets, c.targets);
  }
}

}  // namespace
}  // namespace marquo
