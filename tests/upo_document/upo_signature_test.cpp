// What is saved must still verify against the Ministry's signature: the signed object's canonical
// form in the saved file is the one it had in the received text.

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/upo_document/upo_document.h"
#include "gateway/xml/xml_ptr.h"
#include "tests/upo_document/temp_folder.h"
#include "tests/upo_document/upo_samples.h"

namespace app {
namespace {

struct XPathContextDeleter {
  void operator()(xmlXPathContext* context) const noexcept { xmlXPathFreeContext(context); }
};
struct XPathObjectDeleter {
  void operator()(xmlXPathObject* object) const noexcept { xmlXPathFreeObject(object); }
};

constexpr const char* kSignatureNamespace = "http://www.w3.org/2000/09/xmldsig#";
// The signed object with everything below it, namespace nodes included, as XML Signature selects it.
constexpr const char* kSignedObject = "(//. | //@* | //namespace::*)[ancestor-or-self::ds:Object]";

// The inclusive canonical form (C14N 1.0, no comments) of the signed object in `xml`, parsed
// by libxml2 on its defaults, independently of the document under test.
std::string CanonicalSignedObject(const std::string& xml) {
  gate::xml::DocPtr doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
  if (!doc) return "(not XML)";
  std::unique_ptr<xmlXPathContext, XPathContextDeleter> context(xmlXPathNewContext(doc.get()));
  xmlXPathRegisterNs(context.get(), gate::xml::XmlChars("ds"), gate::xml::XmlChars(kSignatureNamespace));
  std::unique_ptr<xmlXPathObject, XPathObjectDeleter> nodes(
      xmlXPathEvalExpression(gate::xml::XmlChars(kSignedObject), context.get()));
  if (!nodes || nodes->nodesetval == nullptr || nodes->nodesetval->nodeNr == 0) return "(no ds:Object)";
  xmlChar* raw = nullptr;
  int size = xmlC14NDocDumpMemory(doc.get(), nodes->nodesetval, XML_C14N_1_0, nullptr, 0, &raw);
  gate::xml::XmlCharPtr canonical(raw);
  if (size < 0) return "(no canonical form)";
  return std::string(gate::xml::Chars(canonical.get()), static_cast<std::size_t>(size));
}

class UpoSignatureTest : public testing::TestWithParam<std::string> {};

TEST_P(UpoSignatureTest, SavedFileAndShownTextKeepTheSignedObjectsCanonicalForm) {
  const std::string received = upo_test::SignedUpo(GetParam());
  const std::string expected = CanonicalSignedObject(received);
  ASSERT_NE(expected.find("<Uwagi>  \t  </Uwagi>"), std::string::npos) << expected;

  UpoDocument document;
  LoadUpo(document, received);
  upo_test::TempFolder folder;
  const std::string path = folder / "upo.xml";
  document.SaveToFile(path);

  EXPECT_EQ(CanonicalSignedObject(upo_test::ReadBytes(path)), expected);
  EXPECT_EQ(CanonicalSignedObject(document.XML()), expected);
}

INSTANTIATE_TEST_SUITE_P(LineBreaks, UpoSignatureTest, testing::Values("\r\n", "\n"),
                         [](const testing::TestParamInfo<std::string>& param) {
                           return param.param == "\n" ? std::string("Lf") : std::string("CrLf");
                         });

}  // namespace
}  // namespace app
