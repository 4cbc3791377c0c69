// The reply tree: what the parser makes of a body, and the look-ups callers make in it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <regex>
#include <string>

#include "gateway/base/errors.h"
#include "gateway/soap/el_xml_dom.h"
#include "gateway/soap/el_xml_dom_lookup.h"
#include "gateway/soap/el_xml_reader.h"

namespace {

using gate::FindNode;
using gate::NodeText;
using gate::ReadXMLDocument;
using gate::TElXMLDOMElement;
using gate::TElXMLDOMNode;

const std::string kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";

// The first child's name in "found" identifies the node that was hit, which the node's own name,
// equal to the one searched for, could not do.
struct FindCase {
  const char* label;
  std::string reply;
  std::string name;   // looked for among the children of the document element
  std::string found;  // node name of the first child of the node found; "-" when none is found
};

void PrintTo(const FindCase& testCase, std::ostream* out) { *out << testCase.label; }

class FindNodeTable : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindNodeTable, MatchesNameAsWrittenOneLevelDeep) {
  auto document = ReadXMLDocument(GetParam().reply);
  // The node is a plain pointer into the tree, so the document has to stay alive in its local
  // variable until the last check.
  const TElXMLDOMNode* node = FindNode(document->DocumentElement(), GetParam().name);
  if (GetParam().found == "-") {
    EXPECT_EQ(node, nullptr);
  } else {
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->NodeName(), GetParam().name);
    ASSERT_NE(node->FirstChild(), nullptr);
    EXPECT_EQ(node->FirstChild()->NodeName(), GetParam().found);
  }
}

// The line feed between Header and Body puts character data between the two elements, so a search
// for Body cannot rely on elements standing side by side.
const std::string kSoapenvReply = "<soapenv:Envelope xmlns:soapenv=\"" + kEnvelopeNs +
                                  "\"><soapenv:Header><h/></soapenv:Header>\n<soapenv:Body><ns:r "
                                  "xmlns:ns=\"urn:x\"/></soapenv:Body></soapenv:Envelope>";
// Binds another prefix to the same namespace, which makes S:Body equal in meaning to soapenv:Body
// but different as written.
const std::string kOtherPrefixReply =
    "<S:Envelope xmlns:S=\"" + kEnvelopeNs + "\"><S:Body><ns:r xmlns:ns=\"urn:x\"/></S:Body></S:Envelope>";
const std::string kDefaultNsReply = "<Envelope xmlns=\"" + kEnvelopeNs + "\"><Body><r/></Body></Envelope>";

// Names are compared as written, prefix and case included, and namespaces are not consulted. A
// caller asking for "soapenv:Body" thus misses the body of a reply that uses "S:" or a default
// namespace. ns:r is a child of Body, one level too deep for a search that starts at the Envelope.
INSTANTIATE_TEST_SUITE_P(
    Table, FindNodeTable,
    ::testing::Values(FindCase{"BodyAfterHeader", kSoapenvReply, "soapenv:Body", "ns:r"},
                      FindCase{"FirstOfKind", kSoapenvReply, "soapenv:Header", "h"},
                      FindCase{"OtherPrefixDoesNotMatch", kOtherPrefixReply, "soapenv:Body", "-"},
                      FindCase{"OtherPrefixAsWritten", kOtherPrefixReply, "S:Body", "ns:r"},
                      FindCase{"DefaultNamespaceHasNoPrefix", kDefaultNsReply, "Body", "r"},
                      FindCase{"PrefixNotImplied", kDefaultNsReply, "soapenv:Body", "-"},
                      FindCase{"LocalNameAloneDoesNotMatch", kSoapenvReply, "Body", "-"},
                      FindCase{"CaseMatters", kSoapenvReply, "soapenv:body", "-"},
                      FindCase{"GrandchildrenNotSearched", kSoapenvReply, "ns:r", "-"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// This is what lets callers nest look-ups and check the final result alone.
TEST(FindNode, NullNodeFindsNothing) { EXPECT_EQ(FindNode(nullptr, "a"), nullptr); }

struct TextCase {
  const char* label;
  std::string reply;  // NodeText of its document element is taken
  std::string text;
};

void PrintTo(const TextCase& testCase, std::ostream* out) { *out << testCase.label; }

class NodeTextTable : public ::testing::TestWithParam<TextCase> {};

// Text and CDATA sections that are direct children are joined in document order; child elements,
// comments and processing instructions are passed over, so "x<b>inner</b>y" contributes "xy".
TEST_P(NodeTextTable, JoinsCharacterDataOfDirectChildren) {
  auto document = ReadXMLDocument(GetParam().reply);
  EXPECT_EQ(NodeText(document->DocumentElement()), GetParam().text);
}

// References are resolved in plain text but not in CDATA, where "&amp;" stays five characters.
// &#x105; and &#261; are the same code point, hence the same UTF-8 pair C4 85 twice. Line ends
// become LF, yet surrounding blanks are kept, so a caller that wants trimmed text must trim it
// itself.
INSTANTIATE_TEST_SUITE_P(
    Table, NodeTextTable,
    ::testing::Values(
        TextCase{"Plain", "<a>200</a>", "200"},
        TextCase{"EscapedXml", "<a>&lt;upo a=&quot;1&quot; b=&apos;2&apos;&gt;x &amp; y&lt;/upo&gt;</a>",
                 "<upo a=\"1\" b='2'>x & y</upo>"},
        TextCase{"Cdata", "<a><![CDATA[<upo>&amp;</upo>]]></a>", "<upo>&amp;</upo>"},
        TextCase{"TextAndCdataJoined", "<a>x<![CDATA[<y>]]>z</a>", "x<y>z"},
        TextCase{"ElementOnlyContent", "<a><b>x</b><c/></a>", ""},
        TextCase{"ChildMarkupGivesNothing", "<a>x<b>inner</b>y<!--note--><?pi data?>z</a>", "xyz"},
        TextCase{"CharacterReferences", "<a>&#65;&#x42;&#x105;&#261;</a>", "AB\xC4\x85\xC4\x85"},
        TextCase{"NotTrimmedLineEndsLf", "<a>  x \r\n y\r z  </a>", "  x \n y\n z  "},
        TextCase{"Empty", "<a/>", ""}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// The parser resolves references itself, so reference nodes are put together by hand.
TEST(NodeText, EntityReferenceNodes) {
  TElXMLDOMElement element("", "a");
  element.AppendChild(TElXMLDOMNode::MakeText("<"));
  for (const char* name : {"amp", "lt", "gt", "quot", "apos", "#65", "#x42", "nbsp", "#xZZ", "#0"}) {
    element.AppendChild(TElXMLDOMNode::MakeEntityReference(name));
  }
  element.AppendChild(TElXMLDOMNode::MakeCDATASection("]"));
  element.AppendChild(TElXMLDOMNode::MakeComment("c"));
  // The five predefined names and valid numbers are resolved: #65 gives A, and #x42, which is 66,
  // gives B. An unknown name, malformed digits or the forbidden character 0 come back in their
  // written form, such as "&nbsp;", so nothing is silently lost. The comment node adds nothing.
  EXPECT_EQ(NodeText(&element), "<&<>\"'AB&nbsp;&#xZZ;&#0;]");
  EXPECT_EQ(NodeText(nullptr), "");
}

TEST(ReadXMLDocument, KeepsNamesAsWrittenAndNamespaces) {
  // A byte order mark, a comment and a processing instruction come before the root, and
  // DocumentElement must still find the Envelope behind them.
  auto document = ReadXMLDocument(
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><!--lead--><?pi x?>\n<soapenv:Envelope "
      "xmlns:soapenv=\"" +
      kEnvelopeNs + "\" a=\"1\"><soapenv:Body soapenv:encodingStyle=\"e\"/></soapenv:Envelope>");
  const TElXMLDOMElement* envelope = document->DocumentElement();
  ASSERT_NE(envelope, nullptr);
  EXPECT_EQ(envelope->NodeName(), "soapenv:Envelope");
  EXPECT_EQ(envelope->Prefix(), "soapenv");
  EXPECT_EQ(envelope->LocalName(), "Envelope");
  EXPECT_EQ(envelope->NamespaceURI(), kEnvelopeNs);
  // A namespace declaration also stays in the tree as an ordinary attribute, found under its
  // written name.
  ASSERT_NE(envelope->AttributeNode("xmlns:soapenv"), nullptr);
  EXPECT_EQ(envelope->AttributeNode("xmlns:soapenv")->Value(), kEnvelopeNs);
  ASSERT_NE(envelope->AttributeNode("a"), nullptr);
  EXPECT_EQ(envelope->AttributeNode("a")->Value(), "1");
  const TElXMLDOMNode* body = FindNode(envelope, "soapenv:Body");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->AsElement()->AttributeNode("soapenv:encodingStyle"), nullptr);
  // The attribute's prefix is declared on the parent, so its namespace has to be resolved through
  // the ancestors.
  EXPECT_EQ(body->AsElement()->AttributeNode("soapenv:encodingStyle")->NamespaceURI(), kEnvelopeNs);
  EXPECT_EQ(body->ParentNode(), envelope);
}

TEST(ReadXMLDocument, EncodingFromDeclaration) {
  // Text in the tree is UTF-8 whatever the source used: the ISO-8859-2 bytes B1 and EA become C4
  // 85 and C4 99.
  auto document = ReadXMLDocument("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a>\xB1\xEA</a>");
  EXPECT_EQ(NodeText(document->DocumentElement()), "\xC4\x85\xC4\x99");
}

// An empty body is not a syntax error, unlike a body of blanks alone, which is refused in the
// table below.
TEST(ReadXMLDocument, EmptyBodyGivesNoDocumentElement) {
  auto document = ReadXMLDocument("");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->DocumentElement(), nullptr);
  EXPECT_TRUE(document->ChildNodes().empty());
}

struct SyntaxCase {
  const char* label;
  std::string body;
  std::size_t position;
  std::string description;  // a part of the description
};

void PrintTo(const SyntaxCase& testCase, std::ostream* out) { *out << testCase.label; }

class ReadXMLSyntaxError : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(ReadXMLSyntaxError, NamesPositionTwiceAndTheFault) {
  try {
    ReadXMLDocument(GetParam().body);
    FAIL() << "no error";
  } catch (const gate::EXMLDOMSyntax& error) {
    std::smatch parts;
    std::string message = error.what();
    // The match results point into message, so it has to be a named string that outlives them. The
    // pattern must cover the entire text, with upper-case hexadecimal digits.
    ASSERT_TRUE(std::regex_match(message, parts,
                                 std::regex(R"(XML parse error at position (\d+) \(0x([0-9A-F]+)\): (.+))")))
        << message;
    EXPECT_EQ(std::stoul(parts[1].str()), GetParam().position) << message;
    // The second number repeats the first in base 16; position 51, for instance, reads as 0x33.
    EXPECT_EQ(std::stoul(parts[2].str(), nullptr, 16), GetParam().position) << message;
    EXPECT_THAT(parts[3].str(), ::testing::HasSubstr(GetParam().description));
  }
}

// Positions are zero-based byte offsets of how far the parser had read, not of where the fault
// begins. "<a>&nbsp;</a>" gives 9, just after the reference (3 + 6), and the mismatch gives 51,
// the end of "</y>". The document type is refused at 12, the "[" before its entity declaration, so
// the entity is not defined, let alone expanded.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadXMLSyntaxError,
    ::testing::Values(
        SyntaxCase{"NotXml", "Service Unavailable", 0, "Start tag expected"},
        SyntaxCase{"Truncated", "<a><b>", 6, "Premature end of data"},
        SyntaxCase{"Mismatch", "<soapenv:Envelope xmlns:soapenv=\"urn:e\">\n  <x>1</y>", 51, "mismatch"},
        SyntaxCase{"UndeclaredElementPrefix", "<a>\n<q:b/></a>", 8, "Namespace prefix q on b is not defined"},
        SyntaxCase{"UndeclaredAttributePrefix", "<a q:x=\"1\"/>", 10,
                   "Namespace prefix q for x on a is not defined"},
        SyntaxCase{"UndefinedEntity", "<a>&nbsp;</a>", 9, "nbsp"},
        SyntaxCase{"BlankOnly", " \r\n", 3, "Start tag expected"},
        SyntaxCase{"DocumentTypeRefused",
                   "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>", 12,
                   "Document type declarations are not allowed"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

}  // namespace
