// HTTPS requests against the loopback service: what is sent, what comes back, and every way
// of getting no answer.
#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/log/log.h"
#include "tests/fakes/event_loop.h"
#include "tests/fakes/fake_web_service.h"

namespace marquo::net {
namespace {

using fakes::Answer;
using fakes::FakeWebService;

class NetHttpClient : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.start()); }

  // Sends and runs the loop until the completion arrives.
  Completion exchange(Request request) {
    std::optional<Completion> completion;
    client.send(std::move(request), [&](Completion done) { completion = std::move(done); });
    EXPECT_TRUE(fakes::spinUntil([&] { return completion.has_value(); }));
    return completion.value_or(Completion{});
  }

  Request request(Method method, const std::string& path) {
    Request made;
    made.method = method;
    made.url = service.baseAddress() + path;
    made.trustedCaPem = service.authorityPem();
    return made;
  }

  FakeWebService service;
  HttpClient client{log::Logger("studio.pellwick.marquo.saver", "net")};
};

TEST_F(NetHttpClient, EachMethodSendsItsHeadersAndBodyAndReadsTheAnswer) {
  struct Case {
    Method method;
    const char* name;
    const char* body;
  };
  const Case cases[] = {{Method::Get, "GET", ""},
                        {Method::Post, "POST", R"({"name":"Mac"})"},
                        {Method::Patch, "PATCH", R"({"appVersion":"1.2"})"},
                        {Method::Delete, "DELETE", ""}};
  for (const Case& sent : cases) {
    SCOPED_TRACE(sent.name);
    service.clearRequests();
    service.answer(sent.name, "/marquo/api/v1/device",
                   Answer(200, R"({"now":1})", {{"Cache-Control", "max-age=600"}}));
    Request made = request(sent.method, "/marquo/api/v1/device?since=4");
    made.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer abc"}};
    made.body = sent.body;
    const Completion completion = exchange(made);

    ASSERT_TRUE(completion.answered()) << completion.detail;
    EXPECT_EQ(completion.response->status, 200);
    EXPECT_EQ(completion.response->body, R"({"now":1})");
    EXPECT_EQ(completion.response->headers.value("cache-control"), "max-age=600");
    EXPECT_EQ(completion.response->headers.value("CACHE-CONTROL"), "max-age=600");
    ASSERT_EQ(service.requests().size(), 1u);
    const fakes::RecordedRequest& seen = service.requests()[0];
    EXPECT_EQ(seen.method, sent.name);
    EXPECT_EQ(seen.path, "/marquo/api/v1/device");
    EXPECT_EQ(seen.query, "since=4");
    EXPECT_EQ(seen.header("content-type"), "application/json");
    EXPECT_EQ(seen.header("authorization"), "Bearer abc");
    EXPECT_EQ(seen.body, sent.body);
    EXPECT_FALSE(seen.header("cookie"));
  }
}

TEST_F(NetHttpClient, AStatusOutsideSuccessIsAnAnswerNotAFailure) {
  struct Case {
    int status;
    fakes::FieldList headers;
  };
  // A 401 that asks for a bearer token is handed back like any other status.
  const Case cases[] = {{401, {}}, {401, {{"WWW-Authenticate", "Bearer"}}}, {404, {}}, {409, {}}, {503, {}}};
  for (const auto& [status, headers] : cases) {
    SCOPED_TRACE(status);
    service.answer("GET", "/status", Answer(status, R"({"error":"no"})", headers));
    const Completion completion = exchange(request(Method::Get, "/status"));
    ASSERT_TRUE(completion.answered()) << completion.detail;
    EXPECT_EQ(completion.response->status, status);
    EXPECT_EQ(completion.response->body, R"({"error":"no"})");
  }
}

TEST_F(NetHttpClient, AnAnswerLaterThanTheTimeOutEndsAsTimedOut) {
  service.answer("GET", "/slow", Answer::delayed(std::chrono::milliseconds(3000), 200, "late"));
  Request made = request(Method::Get, "/slow");
  made.timeoutSeconds = 0.2;
  const Completion completion = exchange(made);
  EXPECT_FALSE(completion.answered());
  EXPECT_EQ(completion.failure, Failure::TimedOut);
}

TEST_F(NetHttpClient, AConnectionDroppedBeforeTheAnswerIsAFailedConnection) {
  // Qt sends a request once more on a new connection when the first drops unanswered, so
  // every attempt is dropped.
  service.answerAlways("GET", "/drop", Answer::dropped());
  const Completion completion = exchange(request(Method::Get, "/drop"));
  EXPECT_FALSE(completion.answered());
  EXPECT_EQ(completion.failure, Failure::ConnectionFailed);
}

TEST_F(NetHttpClient, CookiesAreNeitherKeptNorSent) {
  service.answerAlways("GET", "/cookie", Answer(200, "", {{"Set-Cookie", "session=1; Path=/"}}));
  exchange(request(Method::Get, "/cookie"));
  exchange(request(Method::Get, "/cookie"));
  ASSERT_EQ(service.requests().size(), 2u);
  EXPECT_FALSE(service.requests()[1].header("cookie"));
}

TEST_F(NetHttpClient, TheTokenInAnAddressStaysOutOfTheLog) {
  log::Capture capture;
  service.answerAlways("GET", "/drop", Answer::dropped());
  exchange(request(Method::Get, "/drop?access_token=secret-token"));
  ASSERT_FALSE(capture.messages().empty());
  for (const std::string& line : capture.messages()) {
    EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;
  }
}

// A refused certificate, a closed port and a malformed request all end without answer, each
// with its own kind.
TEST(NetHttpRefusals, NoAnswerComesFromAnUntrustedOrWronglyNamedOrMissingPeer) {
  struct Case {
    const char* name;
    FakeWebService::Leaf leaf;
    bool trustOtherAuthority;
    Failure failure;
  };
  const Case cases[] = {
      {"a leaf for another name", FakeWebService::Leaf::OtherName, false, Failure::TlsRefused},
      {"a leaf of an untrusted authority", FakeWebService::Leaf::OtherAuthority, false, Failure::TlsRefused},
      {"the right leaf while trusting only another authority", FakeWebService::Leaf::Loopback, true,
       Failure::TlsRefused},
  };
  fakes::ensureApplication();
  HttpClient client{log::Logger("studio.pellwick.marquo.saver", "net")};
  for (const Case& refused : cases) {
    SCOPED_TRACE(refused.name);
    FakeWebService service(FakeWebService::Transport::Tls, refused.leaf);
    ASSERT_TRUE(service.start());
    service.answerAlways("GET", "/", Answer());
    Request request;
    request.url = service.baseAddress() + "/";
    request.trustedCaPem = refused.trustOtherAuthority ? service.otherAuthorityPem() : service.authorityPem();
    std::optional<Completion> completion;
    client.send(request, [&](Completion done) { completion = std::move(done); });
    ASSERT_TRUE(fakes::spinUntil([&] { return completion.has_value(); }));
    EXPECT_FALSE(completion->answered());
    EXPECT_EQ(completion->failure, refused.failure) << completion->detail;
    EXPECT_TRUE(service.requests().empty());
  }
}

TEST(NetHttpRefusals, ALoopbackNameOfTheLeafIsTrusted) {
  FakeWebService service;
  ASSERT_TRUE(service.start());
  service.answerAlways("GET", "/", Answer(204));
  HttpClient client{log::Logger("studio.pellwick.marquo.saver", "net")};
  Request request;
  request.url = "https://localhost:" + std::to_string(service.port()) + "/";
  request.trustedCaPem = service.authorityPem();
  std::optional<Completion> completion;
  client.send(request, [&](Completion done) { completion = std::move(done); });
  ASSERT_TRUE(fakes::spinUntil([&] { return completion.has_value(); }));
  ASSERT_TRUE(completion->answered()) << completion->detail;
  EXPECT_EQ(completion->response->status, 204);
}

TEST(NetHttpRefusals, MalformedRequestsAreRefusedBeforeAnythingIsSent) {
  FakeWebService service;
  ASSERT_TRUE(service.start());
  HttpClient client{log::Logger("studio.pellwick.marquo.saver", "net")};
  Request base;
  base.url = service.baseAddress() + "/";
  base.trustedCaPem = service.authorityPem();
  Request noScheme = base;
  noScheme.url = "127.0.0.1/api";
  Request ftp = base;
  ftp.url = "ftp://127.0.0.1/";
  Request brokenHeader = base;
  brokenHeader.headers = {{"Authorization", "Bearer a\r\nX-Injected: 1"}};
  Request badName = base;
  badName.headers = {{"Bad Name", "x"}};
  Request noAuthority = base;
  noAuthority.trustedCaPem = "not a certificate";
  for (const Request& refused : {noScheme, ftp, brokenHeader, badName, noAuthority}) {
    SCOPED_TRACE(refused.url);
    std::optional<Completion> completion;
    bool calledInline = false;
    bool sending = true;
    client.send(refused, [&](Completion done) {
      calledInline = sending;
      completion = std::move(done);
    });
    sending = false;
    ASSERT_TRUE(fakes::spinUntil([&] { return completion.has_value(); }));
    EXPECT_FALSE(calledInline);
    EXPECT_FALSE(completion->answered());
    EXPECT_EQ(completion->failure, Failure::InvalidRequest);
  }
  EXPECT_TRUE(service.requests().empty());
}

TEST(NetHttpPlain, ThePlainServiceAnswersOverHttp) {
  FakeWebService service(FakeWebService::Transport::Plain);
  ASSERT_TRUE(service.start());
  service.answer("GET", "/marquo/weather",
                 Answer(200, R"({"kind":"rain"})", {{"Expires", "Thu, 01 Jan 2037 00:00:00 GMT"}}));
  HttpClient client{log::Logger("studio.pellwick.marquo.saver", "weather")};
  Request request;
  request.url = service.baseAddress() + "/marquo/weather?lat=52.5&lon=13.4";
  request.timeoutSeconds = 15;
  std::optional<Completion> completion;
  client.send(request, [&](Completion done) { completion = std::move(done); });
  ASSERT_TRUE(fakes::spinUntil([&] { return completion.has_value(); }));
  ASSERT_TRUE(completion->answered()) << completion->detail;
  EXPECT_EQ(completion->response->body, R"({"kind":"rain"})");
  EXPECT_EQ(completion->response->headers.value("expires"), "Thu, 01 Jan 2037 00:00:00 GMT");
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests()[0].query, "lat=52.5&lon=13.4");
}

TEST(NetHttpRefusals, AClosedPortIsAFailedConnection) {
  int port = 0;
  {
    FakeWebService gone(FakeWebService::Transport::Plain);
    ASSERT_TRUE(gone.start());
    port = gone.port();
  }
  HttpClient client{log::Logger("studio.pellwick.marquo.saver", "net")};
  Request request;
  request.url = "http://127.0.0.1:" + std::to_string(port) + "/marquo/weather";
  std::optional<Completion> completion;
  client.send(request, [&](Completion done) { completion = std::move(done); });
  ASSERT_TRUE(fakes::spinUntil([&] { return completion.has_value(); }));
  EXPECT_FALSE(completion->answered());
  EXPECT_EQ(completion->failure, Failure::ConnectionFailed);
}

}  // namespace
}  // namespace marquo::net
