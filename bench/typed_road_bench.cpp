// The typed road's own work on one answer: building the request, and reading an answer (parse,
// response object, UPO load, memo text), next to libxml2's bare parse of the answer and of the
// UPO text, the work that cannot be avoided.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <map>
#include <memory>

#include "app/upo_document/upo_document.h"
#include "foundation/xml/xml_ptr.h"
#include "gateway/contract/gate_service.h"
#include "gateway/contract/remotable_class_registry.h"
#include "gateway/typed_proxy/gate_proxy.h"
#include "gateway/typed_proxy/request_writer.h"
#include "tests/support/gateway_answers.h"

namespace {

// Hands over an answer body already received: reading starts with the bytes in hand.
class CannedTransport : public gate::SoapTransport {
 public:
  // Only a reference is kept: the caller owns the string, which must outlive the transport.
  explicit CannedTransport(std::string& body) : body_(body) {}
  void SetURL(const std::string& url) override { url_ = url; }
  const std::string& URL() const override { return url_; }
  void SetSoapAction(const std::string&) override {}
  // The swap hands the body over without a copy, so no copying cost enters the measured reading.
  // It also uses the body up, so the string must be filled again before the next call.
  void Execute(const std::string& request, std::string& response) override {
    benchmark::DoNotOptimize(request.data());
    response.swap(body_);
  }
  std::string MultipartBoundary() const override { return {}; }

 private:
  std::string& body_;
  std::string url_;
};

struct Answer {
  std::string upo;
  std::string body;
};

// Each pair of size and carrier is generated on first use, recognized by its empty body. The
// returned reference stays valid when other pairs are added, because std::map does not move its
// elements.
const Answer& AnswerOfSize(std::int64_t upoBytes, testgw::UpoCarrier carrier) {
  static std::map<std::pair<std::int64_t, int>, Answer> cache;
  auto& answer = cache[{upoBytes, static_cast<int>(carrier)}];
  if (answer.body.empty()) {
    answer.upo = testgw::SampleUpo(static_cast<std::size_t>(upoBytes));
    answer.body = testgw::RequestUpoResponseEnvelope(answer.upo, 200, "Dokument przyjęty", carrier);
  }
  return answer;
}

// Throughput counts the whole envelope, with any escaping, while upo_bytes is the size of the
// plain UPO text. The two differ for the same row.
void SetBytes(benchmark::State& state, const Answer& answer) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(answer.body.size()));
  state.counters["upo_bytes"] = static_cast<double>(answer.upo.size());
}

// Registration runs before the lookup, whose result is dereferenced at once. Lookup and request
// setup stay outside the loop, so only the writing is timed.
void BM_BuildRequest(benchmark::State& state) {
  gate::RegisterGateService();
  gate::requestUPO request;
  request.set_refId("3a7c1d0e9b8f4a6d2c5e7f8a9b0c1d2e");
  request.set_language(gate::language2::pl2);
  const gate::ClassInfo& info = *gate::RemClassRegistry().FindClass(typeid(gate::requestUPO));
  for (auto _ : state) benchmark::DoNotOptimize(gate::WriteRequest(info, request));
}
BENCHMARK(BM_BuildRequest);

// The transport gives its body out once, so each iteration makes a new proxy and transport, and
// their construction is part of the time. The document is reused and loaded again.
void BM_ReadAnswer(benchmark::State& state) {
  gate::RegisterGateService();
  const Answer& answer = AnswerOfSize(state.range(0), static_cast<testgw::UpoCarrier>(state.range(1)));
  gate::requestUPO request;
  request.set_refId("REF");
  app::UpoDocument document;
  std::string received;
  for (auto _ : state) {
    state.PauseTiming();
    // The last iteration swapped this string's content away. The refill, up to 20 MiB and more, is
    // kept off the clock.
    received = answer.body;
    state.ResumeTiming();
    // Nothing connects to this address; the canned transport merely stores it.
    auto proxy = gate::CreateGateProxy("https://127.0.0.1/uslugi/dokumenty/",
                                       std::make_unique<CannedTransport>(received));
    auto response = proxy->requestUPO(request);
    app::LoadUpo(document, response->upo());
    benchmark::DoNotOptimize(document.XML());
  }
  SetBytes(state, answer);
}

void BM_BareParses(benchmark::State& state) {
  const Answer& answer = AnswerOfSize(state.range(0), static_cast<testgw::UpoCarrier>(state.range(1)));
  // XML_PARSE_HUGE lifts libxml2's default limit of 10,000,000 bytes for one text node, which a
  // UPO of 20 MiB (20,971,520 bytes) carried as text can exceed.
  constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_HUGE;
  for (auto _ : state) {
    base::xml::DocPtr body(xmlReadMemory(answer.body.data(), static_cast<int>(answer.body.size()), nullptr,
                                         nullptr, kOptions | XML_PARSE_NOBLANKS));
    base::xml::DocPtr upo(
        xmlReadMemory(answer.upo.data(), static_cast<int>(answer.upo.size()), nullptr, nullptr, kOptions));
  }
  SetBytes(state, answer);
}

// Two carriers times three sizes give six rows, the same for both benchmarks, so they can be
// compared row by row. The order in Args matters: size is read as range(0) and carrier as
// range(1).
void AnswerSizes(benchmark::internal::Benchmark* bench) {
  for (int carrier :
       {static_cast<int>(testgw::UpoCarrier::Cdata), static_cast<int>(testgw::UpoCarrier::EscapedText)}) {
    for (std::int64_t size : {3 * 1024, 1024 * 1024, 20 * 1024 * 1024}) bench->Args({size, carrier});
  }
  bench->ArgNames({"upo", "escaped"})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ReadAnswer)->Apply(AnswerSizes);
BENCHMARK(BM_BareParses)->Apply(AnswerSizes);

}  // namespace
