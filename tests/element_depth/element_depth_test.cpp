// Every reader takes a document nested exactly as deep as the limit and refuses one level more, each
// in its usual way; a document far deeper is refused the same way and crashes nothing. The walks
// that follow a parse recurse (the generic road's tree copy, the receipt's rows, xmlsec's Id
// registration), bounded by the limit: the rows at the limit show that they hold there.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/upo_document/byte_sink.h"
#include "app/upo_document/upo_document.h"
#include "app/upo_pdf/upo_pdf.h"
#include "app/upo_signature/upo_signature.h"
#include "foundation/exception.h"
#include "gateway/base/errors.h"
#include "gateway/base/gateway_hosts.h"
#include "gateway/soap/el_xml_reader.h"
#include "gateway/typed_proxy/gate_proxy.h"
#include "gateway/xml/xml_parse.h"
#include "tests/support/signed_upo.h"
#include "tests/typed_proxy/scripted_transport.h"

namespace {

using gate::xml::kMaxElementDepth;

constexpr int kFarPastTheLimit = 300'000;

// `levels` elements, each holding the next, around `inner`.
std::string Nested(int levels, std::string_view inner = "x") {
  std::string text;
  text.reserve(static_cast<std::size_t>(levels) * 7 + inner.size());
  for (int i = 0; i < levels; ++i) text += "<a>";
  text += inner;
  for (int i = 0; i < levels; ++i) text += "</a>";
  return text;
}

// The gateway's answer with a further element beside status and description, nested so that the
// document reaches `depth` (Envelope, Body, the response and that element take four levels).
std::string AnswerOfDepth(int depth) {
  return "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
         "<ns:requestUPOResponse xmlns:ns=\"" +
         gate::ContractNamespace() +
         "\"><ns:status>200</ns:status><ns:statusOpis>OK</ns:statusOpis><ns:extra>" + Nested(depth - 4) +
         "</ns:extra></ns:requestUPOResponse></soapenv:Body></soapenv:Envelope>";
}

// A receipt at the root holding a nested element, `depth` levels in all.
std::string ReceiptOfDepth(int depth) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Potwierdzenie><NazwaPodmiotuPrzyjmujacego>MF"
         "</NazwaPodmiotuPrzyjmujacego>" +
         Nested(depth - 1) + "</Potwierdzenie>";
}

// The sample signed UPO with a nested element added to its signed object (the signature and the
// object take two levels). Up to the limit it is signed after it was added, so that its signature
// holds; past it, the signing tool could not read it either, and the reader refuses it unread.
std::string SignedUpoOfDepth(int depth) {
  const auto& pki = testgw::UpoSigningPki::Get();
  // Either quote: the template keeps the sample's, the signed text is as libxml2 writes it.
  const auto addNesting = [&](std::string text) {
    const std::size_t at = text.find("<ds:Object ");
    const std::size_t end = at == std::string::npos ? at : text.find('>', at);
    if (end == std::string::npos) throw std::logic_error("the template's signed object moved");
    text.insert(end + 1, Nested(depth - 2));
    return text;
  };
  const std::string unsigned_ = testgw::UpoSignatureTemplate(*pki.signer.cert);
  if (depth <= kMaxElementDepth) return testgw::SignTemplate(addNesting(unsigned_), *pki.signer.key);
  return addNesting(testgw::SignTemplate(unsigned_, *pki.signer.key));
}

class CountingSink : public app::ByteSink {
 public:
  bool Write(std::string_view bytes) noexcept override {
    written += bytes.size();
    return true;
  }
  std::size_t written = 0;
};

// One reader, given a document of a depth: nothing when it took the document, else what it said.
struct Reader {
  const char* name;
  std::function<std::string(int depth)> document;
  std::function<std::optional<std::string>(const std::string& document)> read;
};

template <class Refusal, class Read>
std::optional<std::string> Refused(Read read) {
  try {
    read();
  } catch (const Refusal& refusal) {
    return refusal.what();
  }
  return std::nullopt;
}

std::optional<std::string> ReadTypedAnswer(const std::string& answer) {
  auto script = std::make_shared<gate::testing_support::TransportScript>();
  script->answer = answer;
  auto proxy = gate::CreateGateProxy("https://gateway.test/uslugi/dokumenty/",
                                     std::make_unique<gate::testing_support::ScriptedTransport>(script));
  return Refused<gate::EDOMParseError>([&] {
    gate::requestUPO request;
    request.set_refId("REF-1");
    auto response = proxy->requestUPO(request);
    if (!response || response->status() != 200) throw std::logic_error("the answer was misread");
  });
}

std::optional<std::string> ReadSoapReply(const std::string& reply) {
  return Refused<gate::EXMLDOMSyntax>([&] { gate::ReadXMLDocument(reply); });
}

std::optional<std::string> LoadUpoDocument(const std::string& upo) {
  return Refused<gate::EDOMParseError>([&] {
    app::UpoDocument document;
    app::LoadUpo(document, upo);
    if (document.XML().empty() || document.FileBytes().empty()) throw std::logic_error("nothing written");
  });
}

std::optional<std::string> CheckSignature(const std::string& upo) {
  const app::SignatureVerdict verdict = app::UpoSignatureCheck().Check(upo);
  if (verdict.valid) return std::nullopt;
  return verdict.error.value_or("not valid");
}

std::optional<std::string> RenderPdf(const std::string& upo) {
  return Refused<base::Exception>([&] {
    CountingSink sink;
    app::RenderUpoPdf(app::PdfRenderInput{upo, std::nullopt}, sink);
    if (sink.written == 0) throw std::logic_error("no PDF");
  });
}

const Reader kReaders[] = {
    {"TypedAnswer", AnswerOfDepth, ReadTypedAnswer},
    {"SoapReply", [](int depth) { return Nested(depth); }, ReadSoapReply},
    {"UpoDocument", ReceiptOfDepth, LoadUpoDocument},
    {"SignatureCheck", SignedUpoOfDepth, CheckSignature},
    {"PdfRenderer", ReceiptOfDepth, RenderPdf},
};

class ElementDepthTest : public testing::TestWithParam<Reader> {};

TEST_P(ElementDepthTest, DocumentAtTheLimitIsRead) {
  EXPECT_EQ(GetParam().read(GetParam().document(kMaxElementDepth)), std::nullopt);
}

TEST_P(ElementDepthTest, OneLevelPastTheLimitIsRefusedAsNotWellFormed) {
  const std::optional<std::string> refusal = GetParam().read(GetParam().document(kMaxElementDepth + 1));
  ASSERT_TRUE(refusal.has_value());
  EXPECT_NE(refusal->find("Excessive depth in document: more than 256 nested elements"), std::string::npos)
      << *refusal;
}

TEST_P(ElementDepthTest, FarPastTheLimitIsRefusedWithoutRunningOutOfStack) {
  const std::optional<std::string> refusal = GetParam().read(GetParam().document(kFarPastTheLimit));
  ASSERT_TRUE(refusal.has_value());
  EXPECT_NE(refusal->find("Excessive depth"), std::string::npos) << *refusal;
}

INSTANTIATE_TEST_SUITE_P(Readers, ElementDepthTest, testing::ValuesIn(kReaders),
                         [](const testing::TestParamInfo<Reader>& row) { return row.param.name; });

// The streamed reading refuses what the tree's reading refuses, and gives up at the same element.
TEST(ElementDepth, StreamedReadingStopsWhereTheTreeDoes) {
  xmlSAXHandler handler{};
  int started = 0;
  handler.startElementNs = [](void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**,
                              int, int, const xmlChar**) {
    ++*static_cast<int*>(static_cast<xmlParserCtxt*>(ctx)->_private);
  };
  EXPECT_TRUE(gate::xml::TryStreamDocument(Nested(kMaxElementDepth), {}, handler, &started));
  EXPECT_EQ(started, kMaxElementDepth);
  started = 0;
  EXPECT_FALSE(gate::xml::TryStreamDocument(Nested(kMaxElementDepth + 1), {}, handler, &started));
  EXPECT_EQ(started, kMaxElementDepth);
}

}  // namespace
