// upo-fetch --wait against the local TLS gateway: asks again while the document is processed.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "tests/cli/upo_fetch_fixture.h"
#include "tests/support/gateway_answers.h"

namespace {

using namespace upofetchtest;

// Short pauses: every run here ends within a second or so.
const std::vector<std::string> kShortWait = {"--json", "--wait", "20s", "--interval", "0.05s"};

// Takes the status first, although RequestUpoHttpAnswer wants the UPO first. Leaving out upo
// passes an empty one, which is how the answers that bring no UPO are made here.
Reaction Answer(int status, const std::string& statusOpis, const std::string& upo = "") {
  return Reaction::Reply(
      testgw::RequestUpoHttpAnswer(upo, status, statusOpis, testgw::UpoCarrier::Cdata, true), true);
}
// The answer that ends the asking: status 200 together with the sample UPO. Tests queue it last,
// so a run that stops too early leaves it unused and shows no UPO.
Reaction Received() { return Answer(200, "Dokument przyjęty", testgw::SampleUpo()); }

// args is taken by value, so appending to it leaves the shared kShortWait as it was. The additions
// go to the end, which puts the reference numbers after all the options.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The reference numbers of the recorded requests, in order.
std::vector<std::string> AskedRefIds(const testgw::TestGateway& gateway,
                                     const std::vector<std::string>& known) {
  // A number is found only as the whole text of an element: "A" matches ">A<" but not ">AB<". A
  // request that holds none of the known numbers adds nothing to the list, so a test comparing the
  // full list would see an entry missing.
  std::vector<std::string> asked;
  for (const auto& request : gateway.Requests()) {
    for (const std::string& refId : known) {
      if (request.bytes.find(">" + refId + "<") != std::string::npos) asked.push_back(refId);
    }
  }
  return asked;
}

// The parameter is the value handed to --road, so each test below runs once per road and expects
// the same behaviour from both.
class UpoFetchWaitRoad : public UpoFetchTest, public testing::WithParamInterface<const char*> {};

TEST_P(UpoFetchWaitRoad, StillProcessingIsAskedAgainUntilTheUpoComes) {
  // Three different not-final statuses come before the UPO. If one of them were taken as final,
  // the run would end with fewer than four requests and without a UPO.
  gateway.Enqueue({Answer(301, "Dokument w trakcie przetwarzania"),
                   Answer(302, "Dokument wstępnie przetworzony"),
                   Answer(303, "Dokument w trakcie weryfikacji podpisu"), Received()});
  auto run = Fetch(With(kShortWait, {"--road", GetParam(), "REF-1"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = JsonLines(run.out);
  // Four answers came in, but the reference number gets one report line, with the outcome of the
  // last ask. The size is asserted because lines[0] is read next.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["status"], "200");
  EXPECT_EQ(lines[0]["upoReceived"], true);
  EXPECT_EQ(gateway.Requests().size(), 4u);
}

TEST_P(UpoFetchWaitRoad, ALostConnectionIsAskedAgain) {
  // The gateway takes the first request and hangs up. That ask is recorded like the others, which
  // makes three in all: the lost one, the 301 and the UPO.
  gateway.Enqueue(
      {Reaction::CloseWithoutReply(), Answer(301, "Dokument w trakcie przetwarzania"), Received()});
  auto run = Fetch(With(kShortWait, {"--road", GetParam(), "REF-1"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(JsonLines(run.out).at(0)["upoReceived"], true);
  EXPECT_EQ(gateway.Requests().size(), 3u);
}

TEST_P(UpoFetchWaitRoad, StillPendingAtTheDeadlineReportsTheLastStatus) {
  // More answers than the run can use: 0.3 s with pauses of about 0.05 s leaves room for roughly
  // six asks, so the queue does not run dry before the deadline.
  for (int i = 0; i < 20; ++i) gateway.Enqueue(Answer(302, "Dokument wstępnie przetworzony"));
  auto run = Fetch({"--json", "--road", GetParam(), "--wait", "0.3s", "--interval", "0.05s", "REF-1"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const auto line = JsonLines(run.out).at(0);
  EXPECT_EQ(line["status"], "302");
  EXPECT_EQ(line["upoReceived"], false);
  // How many asks fit before the deadline depends on the machine's speed, so only a lower bound is
  // checked: at least one repeat took place.
  EXPECT_GE(gateway.Requests().size(), 2u);
}

TEST_P(UpoFetchWaitRoad, WithoutWaitEachIsAskedOnce) {
  // The UPO is queued as bait. A second ask would fetch it and turn the exit code to 0, so the 301
  // in the report and the single request show that the run stopped after one.
  gateway.Enqueue({Answer(301, "Dokument w trakcie przetwarzania"), Received()});
  auto run = Fetch({"--json", "--road", GetParam(), "REF-1"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(JsonLines(run.out).at(0)["status"], "301");
  EXPECT_EQ(gateway.Requests().size(), 1u);
}

TEST_P(UpoFetchWaitRoad, GatewayStatus102IsAskedAgain) {
  // 102 lies outside the 301 to 303 group but counts as not final too, so the UPO behind it must
  // still be fetched.
  gateway.Enqueue({Answer(102, "Ponów zapytanie o UPO"), Received()});
  auto run = Fetch(With(kShortWait, {"--road", GetParam(), "REF-1"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(JsonLines(run.out).at(0)["upoReceived"], true);
  EXPECT_EQ(gateway.Requests().size(), 2u);
}

// The gateway never asks for more than a second here; its Retry-After is kept all the same.
TEST_P(UpoFetchWaitRoad, NoAskComesBeforeTheRetryAfterHasPassed) {
  // The header asks for 1 s while --interval asks for 0.05 s. The longer of the two has to win,
  // otherwise the second request would arrive far too early.
  gateway.Enqueue(
      {Reaction::Reply(testgw::HttpAnswer(503, "Service Unavailable",
                                          {"Content-Type: text/html", "Retry-After: 1"}, "<p>busy</p>")),
       Received()});
  auto run = Fetch(With(kShortWait, {"--road", GetParam(), "REF-1"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto requests = gateway.Requests();
  // Both entries are indexed below, so a missing second request has to stop the test here.
  ASSERT_EQ(requests.size(), 2u);
  // Measured between arrivals at the gateway, so the program's own idea of how long it paused
  // plays no part.
  EXPECT_GE(requests[1].receivedAt - requests[0].receivedAt, std::chrono::seconds(1));
}

TEST_P(UpoFetchWaitRoad, ARetryAfterPastTheDeadlineEndsTheAsksAtOnce) {
  // The gateway asks for 3600 s but the run may wait only 20 s, so no further ask could come in
  // time. The run gives up at once instead of sleeping until the deadline, and the queued UPO
  // stays unfetched.
  gateway.Enqueue(
      {Reaction::Reply(testgw::HttpAnswer(503, "Service Unavailable",
                                          {"Content-Type: text/html", "Retry-After: 3600"}, "<p>x</p>")),
       Received()});
  auto run = Fetch({"--road", GetParam(), "--wait", "20s", "--interval", "0.05s", "REF-1"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(gateway.Requests().size(), 1u);
  // The status is "?" because an HTML page carries no status of the gateway's own. The line must
  // also name the wait that was asked for, since that is what ended the run.
  EXPECT_NE(run.err.find("upo-fetch: REF-1: no UPO received (status ?): the gateway answered HTTP 503 (an "
                         "HTML page, not SOAP) and asked to wait 3600 s\n"),
            std::string::npos)
      << run.err;
}

// The transfer watches for Ctrl-C: the ask the silent gateway holds ends long before its time-out
// (a minute on either road, past this run's limit).
TEST_P(UpoFetchWaitRoad, CtrlCEndsAnAskTheGatewayIsSilentOn) {
  // A gets its UPO and B gets no reply at all, so the interrupt finds one finished and one open
  // ask.
  gateway.Enqueue({Received(), Reaction::Silence()});
  // Two recorded requests mean that B's has reached the gateway and is being held, so the signal
  // lands during the transfer. The limit of 15 s is far below the time-out, so a run that merely
  // waited for the time-out would not pass.
  auto run = FetchWith(
      {"--json", "--road", GetParam(), "--wait", "1h", "A", "B"},
      {.limit = std::chrono::seconds(15), .interruptWhen = [&] { return gateway.Requests().size() >= 2; }});
  // 130 is the shell convention for a program ended by Ctrl-C: 128 plus 2, the number of SIGINT.
  EXPECT_EQ(run.exitCode, 130) << run.err;
  const auto lines = JsonLines(run.out);
  // The interrupted run still reports both numbers: A with its UPO, and B with "?" because no
  // answer to it came.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["upoReceived"], true);
  EXPECT_EQ(lines[1]["refId"], "B");
  EXPECT_EQ(lines[1]["status"], "?");
  EXPECT_EQ(lines[1]["upoReceived"], false);
}

// However far the run got after the first, the second ends it; every report line written by then
// is whole.
TEST_P(UpoFetchWaitRoad, ASecondCtrlCEndsTheRunAtOnce) {
  gateway.Enqueue({Received(), Reaction::Silence()});
  auto run = FetchWith({"--json", "--road", GetParam(), "--wait", "1h", "A", "B"},
                       {.limit = std::chrono::seconds(15),
                        .interruptWhen = [&] { return gateway.Requests().size() >= 2; },
                        .interrupts = 2});
  EXPECT_EQ(run.exitCode, 130) << run.err;
  const auto lines = JsonLines(run.out);
  // B's line may or may not have been written when the second signal strikes, so only A's is
  // required. JsonLines parses what was printed, which is where a line cut in half would show.
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0]["refId"], "A");
  EXPECT_EQ(lines[0]["upoReceived"], true);
}

// The road itself becomes the suffix of the test name, so a failure reads as rio or soap instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Roads, UpoFetchWaitRoad, testing::Values("rio", "soap"),
                         [](const auto& param) { return std::string(param.param); });

// One HTTP answer that carries no SOAP status, with the explanation the program should give for
// it.
struct WeatherCase {
  const char* name;
  int status;
  std::vector<std::string> headers;
  std::string body;
  std::string said;  // on the people's line
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing test would show the struct as raw bytes.
void PrintTo(const WeatherCase& row, std::ostream* out) { *out << row.name; }

// The parameter pairs a road with a row, so that each kind of answer is tried on both roads.
// Weather() turns the row into a reply.
class UpoFetchWeather : public UpoFetchTest,
                        public testing::WithParamInterface<std::tuple<const char*, WeatherCase>> {
 protected:
  const char* Road() const { return std::get<0>(GetParam()); }
  const WeatherCase& Row() const { return std::get<1>(GetParam()); }
  Reaction Weather() const {
    // The reason phrase is a plain "x" in every row, and the expected texts do not contain it: the
    // explanation is built from the status number and the content type.
    return Reaction::Reply(testgw::HttpAnswer(Row().status, "x", Row().headers, Row().body));
  }
};

TEST_P(UpoFetchWeather, IsAskedAgainWhateverTheBody) {
  // No row has a Retry-After header, so the pause before the second ask comes from --interval
  // alone.
  gateway.Enqueue({Weather(), Received()});
  auto run = Fetch(With(kShortWait, {"--road", Road(), "REF-1"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(JsonLines(run.out).at(0)["upoReceived"], true);
  EXPECT_EQ(gateway.Requests().size(), 2u);
}

TEST_P(UpoFetchWeather, ThePeoplesLineSaysWhatCame) {
  // Without --wait there is a single ask, so this answer is the last one and its explanation
  // reaches the report.
  gateway.Enqueue(Weather());
  auto run = Fetch({"--road", Road(), "REF-1"});
  EXPECT_EQ(run.exitCode, 1);
  // The closing newline makes the match run to the end of the line. For the XML row the text must
  // stop after "HTTP 502"; an added remark about the body would fail.
  EXPECT_NE(run.err.find("upo-fetch: REF-1: no UPO received (status ?): " + Row().said + "\n"),
            std::string::npos)
      << run.err;
}

// Two roads times four rows give eight runs of each test. HTML and plain text are named in the
// explanation, while XML and an empty body get the bare status number.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpoFetchWeather,
    testing::Combine(
        testing::Values("rio", "soap"),
        testing::Values(WeatherCase{"MaintenancePage",
                                    503,
                                    {"Content-Type: text/html; charset=utf-8"},
                                    "<html>Przerwa</html>",
                                    "the gateway answered HTTP 503 (an HTML page, not SOAP)"},
                        WeatherCase{"TooManyRequests",
                                    429,
                                    {"Content-Type: text/plain"},
                                    "slow down",
                                    "the gateway answered HTTP 429 (plain text, not SOAP)"},
                        WeatherCase{"BadGatewayInXml",
                                    502,
                                    {"Content-Type: text/xml"},
                                    "<error>upstream</error>",
                                    "the gateway answered HTTP 502"},
                        WeatherCase{
                            "GatewayTimeoutWithoutBody", 504, {}, "", "the gateway answered HTTP 504"})),
    [](const auto& param) {
      // Gives names such as rio_MaintenancePage. GoogleTest demands unique names of letters,
      // digits and underscores, which is why the row names have no spaces.
      return std::string(std::get<0>(param.param)) + "_" + std::get<1>(param.param).name;
    });

TEST_F(UpoFetchTest, WaitingBatchAsksPendingOnesAgainAndReportsInInputOrderOverOneConnection) {
  // The answers go out in the order of the asks: 301 to A, the UPO to B, 300 to C, then the UPO to
  // A in the second round. 300 is final, so C is not asked again and the exit code is 1 although
  // two UPOs came.
  gateway.Enqueue({Answer(301, "Dokument w trakcie przetwarzania"), Received(), Answer(300, "Brak dokumentu"),
                   Received()});
  auto run = Fetch(With(kShortWait, {"--road", "soap", "A", "B", "C"}));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const auto lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["refId"], "A");
  EXPECT_EQ(lines[0]["upoReceived"], true);
  EXPECT_EQ(lines[1]["refId"], "B");
  EXPECT_EQ(lines[1]["upoReceived"], true);
  EXPECT_EQ(lines[2]["refId"], "C");
  EXPECT_EQ(lines[2]["status"], "300");
  // The second round holds A alone, and only after C had its turn: a pending number does not hold
  // up the others. The report above still follows the input order.
  EXPECT_EQ(AskedRefIds(gateway, {"A", "B", "C"}), (std::vector<std::string>{"A", "B", "C", "A"}));
  // On the SOAP road the connection outlives the pause between rounds, so four requests need one
  // TLS handshake.
  EXPECT_EQ(gateway.CompletedHandshakes(), 1);
}

TEST_F(UpoFetchTest, AGatewayThatCannotBeReachedIsAskedAgainUntilTheDeadline) {
  // Started only to obtain a URL, then stopped, so that nothing answers there when the program
  // connects.
  testgw::TestGateway gone;
  const std::string url = gone.Url();
  gone.Stop();
  auto run = Fetch({"-v", "--json", "--url", url, "--wait", "0.3s", "--interval", "0.05s", "REF-1"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(JsonLines(run.out).at(0)["upoReceived"], false);
  std::size_t asks = 0;
  // No gateway is there to record requests, so the asks are counted in the verbose log. Searching
  // on from at + 1 steps past the match just found.
  for (std::size_t at = run.err.find("#4 Zadano : REF-1"); at != std::string::npos;
       at = run.err.find("#4 Zadano : REF-1", at + 1)) {
    ++asks;
  }
  EXPECT_GE(asks, 2u) << run.err;
}

TEST_F(UpoFetchTest, CtrlCWhileWaitingReportsEveryOneAndExits130) {
  // The answers go to A and then B, which leaves A pending. The five-minute interval makes the
  // pause long enough for the interrupt to fall inside it.
  gateway.Enqueue({Answer(301, "Dokument w trakcie przetwarzania"), Received()});
  // Once B's connection has ended its answer is in (the RIO road lets go of its proxy after each
  // ask): the Ctrl-C comes in the pause before A's next ask, not during an ask.
  auto run = FetchWith({"--json", "--wait", "1h", "--interval", "5m", "A", "B"}, {.interruptWhen = [&] {
                         // A wait of zero only looks at the count and returns, so the condition
                         // can be polled.
                         return gateway.WaitForEndedConnections(2, std::chrono::milliseconds(0));
                       }});
  EXPECT_EQ(run.exitCode, 130) << run.err;
  const auto lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["refId"], "A");
  // A was not asked again, so its line carries the last status received instead of "?".
  EXPECT_EQ(lines[0]["status"], "301");
  EXPECT_EQ(lines[1]["refId"], "B");
  EXPECT_EQ(lines[1]["upoReceived"], true);
}

// On a terminal the line counts along in place and is cleared at the end; JSON lines are untouched.
TEST_F(UpoFetchTest, ProgressLineOnATerminalIsRewrittenInPlaceAndCleared) {
  // A is told to wait, B gets its UPO, then A gets its own. This walks the line through 0/2, 1/2
  // and 2/2.
  gateway.Enqueue({Answer(301, "Dokument w trakcie przetwarzania"), Received(), Received()});
  // A's pause (0.81 to 0.99 s) outlasts B's ask even on a slow machine, and still shows as "1 s".
  auto run =
      FetchWith({"--json", "--wait", "20s", "--interval", "0.9s", "A", "B"}, {.stderrOnTerminal = true});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The carriage return goes back to the first column and the escape sequence clears to the end of
  // the line, so a shorter text leaves no remains of a longer one.
  EXPECT_NE(run.err.find("\r0/2 received, 1 waiting\x1b[K"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\r1/2 received, 1 waiting, next ask in 1 s\x1b[K"), std::string::npos) << run.err;
  // Ending with a bare return and clear means the last count is wiped and the shell prompt starts
  // on an empty line.
  EXPECT_TRUE(run.err.ends_with("\r2/2 received, 0 waiting\x1b[K\r\x1b[K")) << run.err;
  EXPECT_EQ(JsonLines(run.out).size(), 2u);

  // The first run used up all three answers, so these two go to the second run. It has the same
  // terminal but --no-progress, and must write nothing at all to standard error.
  gateway.Enqueue({Received(), Received()});
  auto quiet = FetchWith(With(kShortWait, {"--no-progress", "A", "B"}), {.stderrOnTerminal = true});
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

// No terminal here: the progress line never shows, and the output is only the reports.
TEST_F(UpoFetchTest, NoProgressLineWhenStandardErrorIsNoTerminal) {
  // One pending answer forces a pause, the moment at which a progress line would show if there
  // were one.
  gateway.Enqueue({Answer(301, "Dokument w trakcie przetwarzania"), Received()});
  // The number the sample UPO names: a UPO for another one would be told on standard error.
  auto run = Fetch({"--wait", "20s", "--interval", "0.05s", "--out", (dir / "u.xml").string(),
                    std::string(testgw::kSampleUpoReferenceNumber)});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.find('\r'), std::string::npos);
}

}  // namespace
