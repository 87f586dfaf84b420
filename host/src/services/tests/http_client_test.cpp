// The HTTP client against a small server on 127.0.0.1: heads, streamed bodies, cancelling,
// redirects checked hop by hop.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "lib/command.hpp"
#include "services/http_client.hpp"
#include "services/tests/failure_text.hpp"
#include "services/tests/test_http_server.hpp"

namespace tavik::services {
namespace {

using namespace std::chrono_literals;

// Drives HttpTransfer against a local server whose handler each test scripts. A transfer is built
// from method, URL, headers and body, then waitForHead gives the final response head and readBody
// hands out pieces until it answers nullopt. Bad requests are refused by the constructor, while
// later failures surface from waitForHead or readBody, and failureText turns them into comparable
// text. Tests that depend on timing tie the server's thread to the client's with promises and
// futures. The client library is initialised once, before the first transfer of the suite.
std::string readAll(HttpTransfer& transfer) {
  // The loop tests the optional and not its text, so only nullopt ends the body; an empty piece
  // would not.
  std::string body;
  while (auto piece = transfer.readBody(1 << 20)) body += *piece;
  return body;
}

// Gives the first match, compared with exact case. "(none)" keeps a missing header apart from one
// with an empty value.
std::string header(const HeaderList& headers, const std::string& name) {
  for (const auto& [n, v] : headers) {
    if (n == name) return v;
  }
  return "(none)";
}

// Answers what it received, so a test can see what each hop sent.
void echo(const TestRequest& request, const TestConnection& connection) {
  // A header that did not arrive is shown as "", so a test can state that a hop dropped it. The
  // lookups use lower-case names.
  const Json seen = {
      {"method", request.method},
      {"body", request.body},
      {"authorization", request.headers.contains("authorization") ? request.headers.at("authorization") : ""},
      {"contentType", request.headers.contains("content-type") ? request.headers.at("content-type") : ""}};
  connection.respond(200, "OK", "Content-Type: application/json\r\n", seen.dump());
}

class HttpClientTest : public testing::Test {
 protected:
  // Runs once for the whole suite, ahead of its first test.
  static void SetUpTestSuite() { initHttpClient(); }
};

TEST_F(HttpClientTest, AnswersTheHeadAndTheWholeBody) {
  TestHttpServer server([](const TestRequest& request, const TestConnection& c) {
    if (request.path == "/missing") return c.respond(404, "Not Found", "", "");
    c.respond(200, "OK", "X-Test: yes\r\n", "hello 卡片");
  });
  HttpTransfer transfer({"GET", server.url("/hello"), {}, ""});
  const HttpResponseHead head = transfer.waitForHead();
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.statusText, "OK");
  EXPECT_EQ(head.url, server.url("/hello"));
  EXPECT_EQ(header(head.headers, "X-Test"), "yes");
  EXPECT_EQ(readAll(transfer), "hello 卡片");
  // Reading past the end is allowed and answers nullopt again.
  EXPECT_EQ(transfer.readBody(10), std::nullopt);

  // A 404 is an ordinary answer with a head and a body, not a failure. Asking for the head twice
  // gives the same head.
  HttpTransfer missing({"GET", server.url("/missing"), {}, ""});
  EXPECT_EQ(missing.waitForHead().status, 404);
  EXPECT_EQ(missing.waitForHead().statusText, "Not Found");
  EXPECT_EQ(readAll(missing), "");
}

TEST_F(HttpClientTest, HandsOutAChunkedBodyWhileItStreams) {
  // Declared before the server, whose handler uses it, so that it is destroyed after the server.
  std::promise<void> firstRead;
  TestHttpServer server([&](const TestRequest&, const TestConnection& c) {
    c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    c.chunk("data: first\n");
    // The rest is sent only once the client has handed out the first piece.
    firstRead.get_future().wait_for(5s);
    c.chunk("data: second\n");
    c.chunk("data: [DONE]\n");
    // The zero-length chunk ends a chunked body; without it the client could not tell the end from
    // a broken connection.
    c.send("0\r\n\r\n");
  });
  HttpTransfer transfer({"POST", server.url("/stream"), {{"Content-Type", "application/json"}}, "{}"});
  EXPECT_EQ(transfer.waitForHead().status, 200);
  // readBody returns what has arrived instead of filling the size asked for. A client that
  // collected the whole body first would sit out the handler's five seconds and then return all
  // the lines joined, which fails here.
  EXPECT_EQ(transfer.readBody(1 << 20), "data: first\n");
  firstRead.set_value();
  // Read to the end and joined, because the last two chunks may arrive as one piece or as two.
  EXPECT_EQ(readAll(transfer), "data: second\ndata: [DONE]\n");
}

TEST_F(HttpClientTest, ReadsPiecesNoLargerThanAsked) {
  TestHttpServer server([](const TestRequest&, const TestConnection& c) { c.respond(200, "OK", "", "abcdefghij"); });
  HttpTransfer transfer({"GET", server.url("/"), {}, ""});
  transfer.waitForHead();
  // Ten bytes at no more than four per read need at least three reads. Only the upper bound and
  // the joined text are checked, since where the pieces split may vary.
  std::vector<std::string> pieces;
  while (auto piece = transfer.readBody(4)) pieces.push_back(*piece);
  std::string joined;
  for (const auto& piece : pieces) {
    EXPECT_LE(piece.size(), 4u);
    joined += piece;
  }
  EXPECT_EQ(joined, "abcdefghij");
}

TEST_F(HttpClientTest, CancelInTheMiddleOfTheBodyStopsTheTransfer) {
  std::promise<bool> closedByClient;
  TestHttpServer server([&](const TestRequest&, const TestConnection& c) {
    // Announces a million bytes but sends four, so the transfer stays open and the second read has
    // to wait.
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\npart");
    closedByClient.set_value(c.waitForClose(5000));
  });
  HttpTransfer transfer({"GET", server.url("/stall"), {}, ""});
  transfer.waitForHead();
  EXPECT_EQ(transfer.readBody(100), "part");
  // The read blocks on its own thread while this one cancels, so cancel has to work from a thread
  // other than the reader's.
  auto pending = std::async(std::launch::async, [&] { return failureText([&] { transfer.readBody(100); }); });
  EXPECT_EQ(pending.wait_for(100ms), std::future_status::timeout);  // really waiting for more
  transfer.cancel();
  ASSERT_EQ(pending.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(pending.get(), "request cancelled");
  // The server saw the connection close while the transfer object still exists, so cancel itself
  // ends the connection and does not leave that to the destructor.
  EXPECT_TRUE(closedByClient.get_future().get());
  // Cancelling is final: a later read fails at once with the same text.
  EXPECT_EQ(failureText([&] { transfer.readBody(100); }), "request cancelled");
}

TEST_F(HttpClientTest, CancelBeforeTheHeadFailsTheWait) {
  // Never answers and just holds the connection, so no head can arrive.
  TestHttpServer server([](const TestRequest&, const TestConnection& c) { c.waitForClose(5000); });
  HttpTransfer transfer({"GET", server.url("/slow"), {}, ""});
  auto pending = std::async(std::launch::async, [&] { return failureText([&] { transfer.waitForHead(); }); });
  // Makes it likely, though not certain, that waitForHead is already blocked; the text expected is
  // the same either way.
  std::this_thread::sleep_for(50ms);
  transfer.cancel();
  ASSERT_EQ(pending.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(pending.get(), "request cancelled");
}

TEST_F(HttpClientTest, FollowsRedirectsTheWayBrowsersDo) {
  TestHttpServer server([&](const TestRequest& request, const TestConnection& c) {
    const std::string& p = request.path;
    if (p == "/found") return c.redirect(302, "/echo");
    if (p == "/see-other") return c.redirect(303, "/echo");
    if (p == "/temporary") return c.redirect(307, "/echo");
    // Same server and port under another host name, which is enough to make it a different origin.
    if (p == "/to-other-origin") return c.redirect(307, server.url("/echo", "localhost"));
    echo(request, c);
  });
  struct Case {
    const char* path;
    const char* method;
    Json expected;
  };
  const std::vector<Case> cases = {
      {"/found",
       "PATCH",
       {{"method", "PATCH"},
        {"body", "{\"a\":1}"},
        {"authorization", "Bearer k"},
        {"contentType", "application/json"}}},
      {"/found", "POST", {{"method", "GET"}, {"body", ""}, {"authorization", "Bearer k"}, {"contentType", ""}}},
      {"/see-other", "PUT", {{"method", "GET"}, {"body", ""}, {"authorization", "Bearer k"}, {"contentType", ""}}},
      {"/temporary",
       "POST",
       {{"method", "POST"}, {"body", "{\"a\":1}"}, {"authorization", "Bearer k"}, {"contentType", "application/json"}}},
      {"/to-other-origin",
       "POST",
       {{"method", "POST"}, {"body", "{\"a\":1}"}, {"authorization", ""}, {"contentType", "application/json"}}},
  };
  for (const auto& c : cases) {
    HttpTransfer transfer({c.method,
                           server.url(c.path),
                           {{"Authorization", "Bearer k"}, {"Content-Type", "application/json"}},
                           "{\"a\":1}"});
    const HttpResponseHead head = transfer.waitForHead();
    EXPECT_EQ(head.status, 200) << c.path;
    // The head reports the address of the last hop, not the one first asked for.
    EXPECT_TRUE(head.url.ends_with("/echo")) << head.url;
    EXPECT_EQ(Json::parse(readAll(transfer)), c.expected) << c.path << " " << c.method;
  }
}

TEST_F(HttpClientTest, RefusesARedirectOutOfScope) {
  int hits = 0;
  TestHttpServer server([&](const TestRequest& request, const TestConnection& c) {
    ++hits;
    // Names under .invalid do not resolve, so the expected text can only come from the scope
    // check, made before any connection to the new address.
    if (request.path == "/away") return c.redirect(302, "http://nas.lan.invalid/x");
    // Begins with "localhost" but is another host, so a check by prefix would let it through.
    if (request.path == "/evil") return c.redirect(301, "http://localhost.evil.com/");
    c.redirect(302, "/loop");
  });
  HttpTransfer away({"GET", server.url("/away"), {}, ""});
  EXPECT_EQ(failureText([&] { away.waitForHead(); }),
            "不允許連線到這個網址(只能用 https,或本機的 http): http://nas.lan.invalid/x");
  // The failure stays with the transfer: a read after the failed wait reports the same cause.
  EXPECT_EQ(failureText([&] { away.readBody(10); }),
            "不允許連線到這個網址(只能用 https,或本機的 http): http://nas.lan.invalid/x");
  HttpTransfer evil({"GET", server.url("/evil"), {}, ""});
  EXPECT_NE(failureText([&] { evil.waitForHead(); }), "");
  HttpTransfer loop({"GET", server.url("/loop"), {}, ""});
  // Each hop leads back to the same path, so only a cap on hops ends it. The message names the
  // URL, and the cap itself is not pinned here.
  EXPECT_EQ(failureText([&] { loop.waitForHead(); }),
            "request to " + server.url("/loop") + " failed: too many redirects");
}

// The constructor alone has to throw, as neither waitForHead nor readBody is called. A space in
// the method would split the request line, and CONNECT is well formed but refused all the same. A
// line break in a header value would start a header of its own. The header message gives the name
// and leaves the value out.
TEST_F(HttpClientTest, RefusesBadRequestsBeforeSendingAnything) {
  EXPECT_EQ(failureText([] {
              HttpTransfer({"GET", "http://nas.lan.invalid/", {}, ""});
            }),
            "不允許連線到這個網址(只能用 https,或本機的 http): http://nas.lan.invalid/");
  EXPECT_EQ(failureText([] { HttpTransfer({"GE T", "https://x.test/", {}, ""}); }), "不支援的 HTTP 方法: GE T");
  EXPECT_EQ(failureText([] { HttpTransfer({"CONNECT", "https://x.test/", {}, ""}); }), "不支援的 HTTP 方法: CONNECT");
  EXPECT_EQ(failureText([] {
              HttpTransfer({"GET", "https://x.test/", {{"X-A", "v\r\nInjected: 1"}}, ""});
            }),
            "不合法的 HTTP 標頭: X-A");
  EXPECT_EQ(failureText([] {
              HttpTransfer({"GET", "https://x.test/", {{"Bad Name", "v"}}, ""});
            }),
            "不合法的 HTTP 標頭: Bad Name");
}

TEST_F(HttpClientTest, ReportsAConnectionFailureWithTheAddress) {
  int port;
  {
    // Borrows a port number that was just in use and is released at the end of the block, so a
    // connection to it should be refused.
    TestHttpServer closed([](const TestRequest&, const TestConnection&) {});
    port = closed.port();
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  HttpTransfer transfer({"GET", url, {}, ""});
  // Only the start is compared, because the cause after it is worded by the library or the system.
  EXPECT_TRUE(failureText([&] { transfer.waitForHead(); }).starts_with("request to " + url + " failed: "));
}

}  // namespace
}  // namespace tavik::services
