// The request bytes the generic SOAP client writes, without any network.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "foundation/exception.h"
#include "gateway/base/errors.h"
#include "gateway/soap/el_xml_soap_client.h"

namespace {

using gate::TElXMLSOAPClient;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kBom = "\xEF\xBB\xBF";
// The encoding name is written in lower case whatever spelling SetEncoding was given; the requests
// below set "UTF-8" and still expect this text.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
const std::string kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
const std::string kEncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";
const std::string kContractNs = "https://bramka.e-deklaracje.mf.gov.pl/xsd";

// The client as the "requestUPO / Soap" command sets it up, before its parameters.
void ConfigureAsCommand(TElXMLSOAPClient& client) {
  // No HTTP client is set here: generating and serialising work without one, and the URL is not
  // contacted.
  client.SetEncoding("UTF-8");
  client.SetURL("https://127.0.0.1:1/uslugi/dokumenty/");
  client.SetSOAPAction("requestUPO");
  client.SetSOAPVersion(gate::TElSOAPVersion::SOAP_v1_1);
  client.SetSOAPPrefix("soapenv");
  client.SetOperationName("ns:requestUPO");
  client.SetOperationNamespaceURI(kContractNs);
}

// The whole request around the given operation content.
std::string CommandRequest(const std::string& operationContent) {
  // The content is pasted in as it stands, so callers pass it already escaped, for example
  // "a&amp;b". The envelope prefix is declared once on the Envelope and reused by Body, and no
  // white space separates the elements.
  return kBom + kDeclaration + "<soapenv:Envelope xmlns:soapenv=\"" + kEnvelopeNs + "\">" +
         "<soapenv:Body soapenv:encodingStyle=\"" + kEncodingNs + "\">" + "<ns:requestUPO xmlns:ns=\"" +
         kContractNs + "\">" + operationContent + "</ns:requestUPO></soapenv:Body></soapenv:Envelope>";
}

std::string CommandRequestFor(const std::string& refId, const std::string& language) {
  TElXMLSOAPClient client;
  ConfigureAsCommand(client);
  client.AddStringParameter("ns:RefId", refId);
  client.AddStringParameter("ns:language", language);
  client.SetExpectedResponseType(gate::TElSOAPResponseType::srtXMLDocument);
  client.GenerateMessage();
  return client.SerializeMessage();
}

TEST(SoapRequestWriter, CommandRequestIsExact) {
  EXPECT_EQ(CommandRequestFor("2c1a7f3e9b8d4e6f", "pl"),
            CommandRequest("<ns:RefId>2c1a7f3e9b8d4e6f</ns:RefId><ns:language>pl</ns:language>"));
}

// Pairs a raw parameter value with the complete element expected for it, so that the self-closed
// form of an empty value can be expressed too.
struct ValueCase {
  const char* label;
  std::string value;
  std::string element;  // how the ns:RefId element is written
};

void PrintTo(const ValueCase& testCase, std::ostream* out) { *out << testCase.label; }

class SoapParameterValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SoapParameterValue, IsWrittenAsCharacterData) {
  EXPECT_EQ(CommandRequestFor(GetParam().value, "en"),
            CommandRequest(GetParam().element + "<ns:language>en</ns:language>"));
}

// Each ">" is escaped, which also breaks up "]]>", a sequence XML forbids in character data, while
// quotes stay plain because they have no special meaning there. Line ends are unified: CR LF
// counts as one break and a lone CR as another, so "d\r\n\r" becomes "d" and two LFs.
INSTANTIATE_TEST_SUITE_P(Table, SoapParameterValue,
                         ::testing::Values(ValueCase{"Empty", "", "<ns:RefId/>"},
                                           ValueCase{"MarkupCharacters", "a&b<c>d",
                                                     "<ns:RefId>a&amp;b&lt;c&gt;d</ns:RefId>"},
                                           ValueCase{"QuotesAndNonAscii", "\"x' \xC4\x85\xC3\xB3 ]]>",
                                                     "<ns:RefId>\"x' \xC4\x85\xC3\xB3 ]]&gt;</ns:RefId>"},
                                           ValueCase{"LineEndsBecomeLf", "a\r\nb\rc\nd\r\n\r",
                                                     "<ns:RefId>a\nb\nc\nd\n\n</ns:RefId>"},
                                           ValueCase{"TabKept", "a\tb", "<ns:RefId>a\tb</ns:RefId>"}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

struct RefusedValueCase {
  const char* name;
  std::string value;
  std::string message;
};

class ValueXmlCannotCarry : public testing::TestWithParam<RefusedValueCase> {};

// A bad value is refused when it is added, not when the message is built, so one rejected call
// leaves the earlier parameters usable.
TEST_P(ValueXmlCannotCarry, IsRefusedAsGivenAndTheListStays) {
  TElXMLSOAPClient client;
  ConfigureAsCommand(client);
  client.AddStringParameter("ns:language", "pl");
  try {
    client.AddStringParameter("ns:RefId", GetParam().value);
    // ADD_FAILURE does not return from the test as FAIL would, so the state of the list is checked
    // even when no error was raised.
    ADD_FAILURE() << "no error";
  } catch (const gate::EInvalidRequestText& error) {
    // Positions count from 1. In "a\r\n\x0B" the control character is the fourth; after line-end
    // conversion it would have been the third. In "a\xC3" the lead byte at position 2 lacks its
    // continuation byte. The field is named without its "ns:" prefix.
    EXPECT_EQ(error.Message(), GetParam().message);
  }
  ASSERT_EQ(client.Parameters().size(), 1u);
  EXPECT_EQ(client.Parameters()[0].name, "ns:language");
}

// Counted in the text as given, before its line breaks become LF.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueXmlCannotCarry,
    testing::Values(RefusedValueCase{"ControlCharacterAfterALineBreak", "a\r\n\x0B",
                                     "Niedozwolony znak w polu RefId na pozycji 4"},
                    RefusedValueCase{"CutUtf8", "a\xC3",
                                     "Pole RefId nie jest poprawnym tekstem UTF-8 (pozycja 2)"}),
    [](const testing::TestParamInfo<RefusedValueCase>& tested) { return tested.param.name; });

TEST(SoapRequestWriter, AttributeValuesAreEscaped) {
  TElXMLSOAPClient client;
  client.SetSOAPPrefix("soapenv");
  client.SetOperationName("ns:op");
  // Attribute values need more escaping than text: the double quote would end the value, and a
  // parser turns a literal tab or line break in an attribute into a space, so these go out as
  // character references. The apostrophe and ">" may stay as they are.
  client.SetOperationNamespaceURI("urn:a\"&<>'\t\n\r\x01");
  client.GenerateMessage();
  EXPECT_THAT(client.SerializeMessage(),
              HasSubstr("<ns:op xmlns:ns=\"urn:a&quot;&amp;&lt;>'&#x9;&#xA;&#xD;&#x1;\"/>"));
}

TEST(SoapRequestWriter, DefaultPrefixWordDeclaresDefaultNamespace) {
  TElXMLSOAPClient client;
  // The setting is a list of words. "#default" makes the envelope elements unprefixed under a
  // default xmlns, and the second word is declared on the Envelope as well, although no element
  // uses it.
  client.SetSOAPPrefix("#default soapenv");
  client.SetOperationName("ns:op");
  client.SetOperationNamespaceURI("urn:x");
  client.AddStringParameter("ns:p", "v");
  // GenerateMessage was not called: SerializeMessage builds the tree itself when there is none
  // yet.
  EXPECT_EQ(client.SerializeMessage(),
            kBom + kDeclaration + "<Envelope xmlns=\"" + kEnvelopeNs + "\" xmlns:soapenv=\"" + kEnvelopeNs +
                "\"><Body encodingStyle=\"" + kEncodingNs +
                "\"><ns:op xmlns:ns=\"urn:x\"><ns:p>v</ns:p></ns:op></Body></Envelope>");
}

TEST(SoapRequestWriter, EmptyPrefixStandsForSoapEnv) {
  TElXMLSOAPClient client;
  // Neither a prefix nor a namespace is given for the operation, so it comes out as a bare "<op/>"
  // without any xmlns.
  client.SetOperationName("op");
  EXPECT_EQ(client.SerializeMessage(), kBom + kDeclaration + "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" +
                                           kEnvelopeNs + "\"><SOAP-ENV:Body SOAP-ENV:encodingStyle=\"" +
                                           kEncodingNs + "\"><op/></SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

// Each element declares its prefix only where no ancestor binds it to the element's namespace; a
// parameter keeps the namespace that was current when it was added.
TEST(SoapRequestWriter, NamespaceDeclaredWhereNotYetBound) {
  TElXMLSOAPClient client;
  client.SetSOAPPrefix("soapenv");
  client.SetOperationName("ns:op");
  client.SetOperationNamespaceURI("urn:x");
  client.AddStringParameter("ns:a", "1");
  client.AddStringParameter("p:b", "2");
  client.AddStringParameter("c", "3");
  // Affects the parameters added from here on. ns:d therefore has to declare ns again for urn:y,
  // although its parent already binds ns to urn:x.
  client.SetOperationNamespaceURI("urn:y");
  client.AddStringParameter("ns:d", "");
  client.AddStringParameter("p:e", "5");
  // The operation element takes the namespace that is current when the tree is built, so this call
  // puts ns:op back under urn:x while ns:d and p:e stay under urn:y. p:e declares its own prefix
  // because the one on p:b belongs to a sibling, not an ancestor.
  client.SetOperationNamespaceURI("urn:x");
  EXPECT_THAT(client.SerializeMessage(),
              HasSubstr("<ns:op xmlns:ns=\"urn:x\"><ns:a>1</ns:a><p:b xmlns:p=\"urn:x\">2</p:b>"
                        "<c xmlns=\"urn:x\">3</c><ns:d xmlns:ns=\"urn:y\"/><p:e xmlns:p=\"urn:y\">5</p:e>"
                        "</ns:op>"));
}

TEST(SoapRequestWriter, EmptyParameterNameIsRefusedAndListKept) {
  TElXMLSOAPClient client;
  // Gives the list an entry to lose, so the checks at the end can tell a kept list from a cleared
  // one.
  client.AddStringParameter("ns:a", "1");
  try {
    client.AddStringParameter("", "2");
    FAIL() << "no error";
  } catch (const base::Exception& error) {
    EXPECT_STREQ(error.what(), "Invalid parameter name");
  }
  ASSERT_EQ(client.Parameters().size(), 1u);
  EXPECT_EQ(client.Parameters()[0].name, "ns:a");
}

TEST(SoapRequestWriter, TreeIsKeptUntilGeneratedAgain) {
  TElXMLSOAPClient client;
  client.SetSOAPPrefix("soapenv");
  client.SetOperationName("ns:op");
  client.AddStringParameter("ns:a", "1");
  client.GenerateMessage();
  // Goes into the parameter list but not into the tree already built, which SerializeMessage keeps
  // writing until the next GenerateMessage.
  client.AddStringParameter("ns:b", "2");
  EXPECT_THAT(client.SerializeMessage(), Not(HasSubstr("ns:b")));
  client.GenerateMessage();
  EXPECT_THAT(client.SerializeMessage(), HasSubstr("<ns:a>1</ns:a><ns:b>2</ns:b>"));
}

struct EncodingNameCase {
  const char* name;
  const char* encoding;
};

class Utf8EncodingName : public testing::TestWithParam<EncodingNameCase> {};

TEST_P(Utf8EncodingName, SelectsUtf8RegardlessOfCase) {
  TElXMLSOAPClient client;
  client.SetEncoding(GetParam().encoding);
  client.SetOperationName("op");
  // Compares the first 41 bytes, 3 of byte order mark and 38 of declaration, since the rest does
  // not depend on the encoding name. An empty name selects UTF-8 as well.
  EXPECT_EQ(client.SerializeMessage().substr(0, kBom.size() + kDeclaration.size()), kBom + kDeclaration);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8EncodingName,
    testing::Values(EncodingNameCase{"UpperCase", "UTF-8"}, EncodingNameCase{"LowerCase", "utf-8"},
                    EncodingNameCase{"MixedCase", "Utf-8"}, EncodingNameCase{"None", ""}),
    [](const testing::TestParamInfo<EncodingNameCase>& tested) { return tested.param.name; });

TEST(SoapRequestWriter, UnknownEncodingOrSoap12IsRefused) {
  TElXMLSOAPClient client;
  client.SetOperationName("op");
  // The setter takes any name; the refusal comes later, from SerializeMessage. The inner try
  // checks the wording and rethrows, so that EXPECT_THROW can still check the type.
  client.SetEncoding("ISO-8859-2");
  EXPECT_THROW(
      try { client.SerializeMessage(); } catch (const gate::EElXMLSOAPError& error) {
        EXPECT_STREQ(error.what(), "Unsupported encoding: ISO-8859-2");
        throw;
      },
      gate::EElXMLSOAPError);
  client.SetSOAPVersion(gate::TElSOAPVersion::SOAP_v1_2);
  EXPECT_THROW(client.GenerateMessage(), gate::EElXMLSOAPError);
}

}  // namespace
