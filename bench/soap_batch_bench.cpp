// A batch of reference numbers over the generic road on loopback, against curl posting the same
// bytes over one kept-alive connection: what the window's HTTPS client and the command add.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "app/core/request_outcome.h"
#include "app/core/soap_command.h"
#include "app/core/upo_form.h"
#include "gateway/base/gateway_hosts.h"
#include "gateway/soap/el_xml_soap_client.h"
#include "gateway/typed_transport/curl_handles.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/local_gateway_settings.h"
#include "tests/support/test_gateway.h"

namespace {

// Both benchmarks queue this many replies and send this many requests per iteration, so each batch
// uses up its own queue. The item and rate counters multiply by it too.
constexpr int kBatch = 200;

// The envelope is built once, on the first call. Each call returns a copy, which the reply can
// then own.
std::string KeptAnswer() {
  static const std::string answer =
      testgw::HttpAnswer(200, "OK", {"Content-Type: text/xml; charset=utf-8"},
                         testgw::RequestUpoResponseEnvelope(testgw::SampleUpo(), 200, "Dokument przyjęty"));
  return answer;
}

void EnqueueBatch(testgw::TestGateway& gateway) {
  std::vector<testgw::Reaction> reactions(kBatch, testgw::Reaction::Reply(KeptAnswer(), true));
  gateway.Enqueue(std::move(reactions));
}

// One gateway and one form serve all iterations, so a connection kept by the form can carry over
// from batch to batch. The handshakes counter shows how many TLS connections the whole run needed.
void BM_SoapRoadBatch(benchmark::State& state) {
  testgw::TestGateway gateway;
  app::UpoForm form(testgw::LocalGatewaySettings(gateway.Url()));
  const app::UpoRequest request{.refId = "3a7c1d0e9b8f4a6d2c5e7f8a9b0c1d2e"};
  for (auto _ : state) {
    // Filling the queue copies the answer text, so it happens with the clock stopped.
    state.PauseTiming();
    EnqueueBatch(gateway);
    state.ResumeTiming();
    bool received = false;
    for (int i = 0; i < kBatch; ++i) {
      const app::RequestOutcome outcome = app::RequestUpoSoap(form, request);
      // What upo-fetch reads of each outcome: the memo for its report.
      benchmark::DoNotOptimize(app::MemoText(outcome));
      received = outcome.upo != nullptr;
    }
    if (!received) state.SkipWithError("no UPO");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
  state.counters["handshakes"] = gateway.CompletedHandshakes();
  // kIsRate divides the request count by the elapsed time and kInvert turns the result over,
  // giving seconds per request. With 10 iterations, 2000 requests in 1 s become 0.0005, which the
  // console prints as 500u.
  state.counters["per_request_us"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBatch,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SoapRoadBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// libcurl may deliver a body in several pieces, so each is appended. Returning anything but the
// full byte count would make libcurl abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* sink) {
  static_cast<std::string*>(sink)->append(data, size * count);
  return size * count;
}

// The baseline reuses a single easy handle throughout, because libcurl keeps the open connection
// in the handle. The request is serialized once, before the loop, so only the transfers are timed.
void BM_CurlKeptAliveBatch(benchmark::State& state) {
  testgw::TestGateway gateway;
  gate::TElXMLSOAPClient client;
  client.SetEncoding("UTF-8");
  client.SetSOAPPrefix("soapenv");
  client.SetOperationName("ns:requestUPO");
  client.SetOperationNamespaceURI(gate::ContractNamespace());
  client.AddStringParameter("ns:RefId", "3a7c1d0e9b8f4a6d2c5e7f8a9b0c1d2e");
  client.AddStringParameter("ns:language", "pl");
  client.GenerateMessage();
  const std::string body = client.SerializeMessage();

  const gate::curl::Api& api = gate::curl::Curl();
  gate::curl::EasyPtr curl(api.easyInit());
  gate::curl::SlistPtr headers;
  // "Expect:" without a value removes the header that libcurl may add by itself, which would make
  // it wait for a 100 Continue before sending the body.
  for (const char* line : {"Content-Type: text/xml; charset=UTF-8", "SOAPAction: requestUPO", "Expect:"}) {
    // Appending to a list that is not empty returns the same head, so the pointer is released
    // first; otherwise reset would free the list it is about to hold.
    headers.reset(api.slistAppend(headers.release(), line));
  }
  const std::string url = gateway.Url();
  std::string answer;
  api.easySetopt(curl.get(), CURLOPT_URL, url.c_str());
  api.easySetopt(curl.get(), CURLOPT_CAINFO, testgw::TestPki::Get().rootCaFile.c_str());
  api.easySetopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  // libcurl keeps only the pointer, so body must outlive every transfer.
  api.easySetopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
  api.easySetopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  api.easySetopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
  api.easySetopt(curl.get(), CURLOPT_WRITEDATA, &answer);
  // The asterisk turns off proxies for all hosts, including those set in the environment.
  api.easySetopt(curl.get(), CURLOPT_NOPROXY, "*");
  for (auto _ : state) {
    state.PauseTiming();
    EnqueueBatch(gateway);
    state.ResumeTiming();
    for (int i = 0; i < kBatch; ++i) {
      // Clearing keeps the string's capacity, and without it the answers of the batch would pile
      // up.
      answer.clear();
      if (api.easyPerform(curl.get()) != CURLE_OK) state.SkipWithError("curl failed");
      benchmark::DoNotOptimize(answer.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
  state.counters["handshakes"] = gateway.CompletedHandshakes();
  state.counters["per_request_us"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBatch,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CurlKeptAliveBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
