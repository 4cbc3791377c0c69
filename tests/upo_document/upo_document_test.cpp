#include "app/upo_document/upo_document.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"
#include "tests/support/sample_upo.h"
#include "tests/upo_document/message_of.h"

namespace app {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;
using testing::StartsWith;

constexpr const char* kUtf8Declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

TEST(UpoDocumentTest, NewDocumentIsInactiveWithItsPlaceholderText) {
  UpoDocument document;
  EXPECT_FALSE(document.Active());
  EXPECT_EQ(document.XML(), "<test/>\r\n");
  EXPECT_EQ(MessageOf([&] { document.SetEncoding("UTF-8"); }), "No active document");
  EXPECT_EQ(MessageOf([&] { document.SaveToFile("never-written.xml"); }), "No active document");
  EXPECT_EQ(MessageOf([&] { document.FileBytes(); }), "No active document");
}

TEST(UpoDocumentTest, LoadShowsTheTreeWithItsOwnIndentationAndUtf8Declaration) {
  UpoDocument document;
  LoadUpo(document, testgw::SampleUpo());
  ASSERT_TRUE(document.Active());
  const std::string text = document.XML();
  // The text read is the serialised tree: the text as received, line breaks as CR LF, attribute
  // values in double quotes.
  std::string expected = testgw::SampleUpo(testgw::UpoShape{.lineBreak = "\r\n"});
  expected.replace(expected.find(testgw::kSampleUpoSingleQuoted), testgw::kSampleUpoSingleQuoted.size(),
                   "Id=\"Dokument-0a1b2c3d\"");
  EXPECT_EQ(text, expected);
  EXPECT_THAT(text, StartsWith(std::string(kUtf8Declaration) + "\r\n"));
  EXPECT_THAT(text, HasSubstr("\r\n      " + std::string(testgw::kSampleUpoBlankRemarks) + "\r\n"));
  EXPECT_THAT(text, HasSubstr(std::string(testgw::kSampleUpoEscapedText)));
  EXPECT_THAT(text, Not(HasSubstr("&#")));
  // Reading twice gives the same text: the line list refilled from the tree is not fed back.
  EXPECT_EQ(document.XML(), text);
}

TEST(UpoDocumentTest, EmptyTextGivesAnEmptyTreeThatShowsTheDeclarationAlone) {
  UpoDocument document;
  LoadUpo(document, "");
  EXPECT_TRUE(document.Active());
  EXPECT_EQ(document.XML(), std::string(kUtf8Declaration) + "\r\n");
}

TEST(UpoDocumentTest, EmptyTreeWithoutDeclarationReadsAsNothing) {
  UpoDocument document;
  document.SetXML("");
  document.SetActive(true);
  EXPECT_TRUE(document.Active());
  EXPECT_EQ(document.XML(), "");
}

// What the received declaration becomes after the load sequence.
struct DeclarationCase {
  const char* name;
  std::string received;
  std::string shown;  // XML() after the load sequence
};

class DeclarationTest : public testing::TestWithParam<DeclarationCase> {};

TEST_P(DeclarationTest, IsRewrittenToNameUtf8KeepingVersionAndStandalone) {
  UpoDocument document;
  LoadUpo(document, GetParam().received);
  EXPECT_EQ(document.XML(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Declarations, DeclarationTest,
    testing::Values(
        DeclarationCase{"None", "<a>żółw</a>",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>żółw</a>\r\n"},
        DeclarationCase{"OtherEncoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n<a>żółw</a>",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>żółw</a>\r\n"},
        DeclarationCase{"SingleQuotesStandaloneYes",
                        "<?xml version='1.0' encoding='windows-1250' standalone='yes'?><a/>",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<a/>\r\n"},
        DeclarationCase{"Version11StandaloneNo", "<?xml version=\"1.1\" standalone=\"no\"?>\n<a/>",
                        "<?xml version=\"1.1\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n<a/>\r\n"},
        DeclarationCase{"BlanksAroundEquals", "<?xml version = '1.0'\r\n  encoding = \"utf-8\" ?><a/>",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a/>\r\n"},
        DeclarationCase{"ByteOrderMark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a/>\r\n"},
        DeclarationCase{"NodesAroundTheRoot", "<?xml version=\"1.0\"?><!-- c --><?pi x?>\n<a/><!--d-->",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c -->\r\n<?pi x?>\r\n<a/>\r\n"
                        "<!--d-->\r\n"}),
    [](const testing::TestParamInfo<DeclarationCase>& param) { return std::string(param.param.name); });

TEST(UpoDocumentTest, DeclarationIsKeptAsReceivedUntilTheEncodingIsSet) {
  UpoDocument document;
  document.SetXML("<?xml version='1.0' encoding='ISO-8859-2' standalone='no'?><a>ż</a>");
  document.SetActive(true);
  EXPECT_EQ(document.XML(),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-2\" standalone=\"no\"?>\r\n<a>ż</a>\r\n");
}

// The parse error: reason, CR LF, "Line: N", CR LF, the first 40 characters of that line.
struct ParseErrorCase {
  const char* name;
  std::string text;
  int line;
  std::string excerpt;
};

class ParseErrorTest : public testing::TestWithParam<ParseErrorCase> {};

TEST_P(ParseErrorTest, LeavesTheDocumentInactiveWithTheFailedText) {
  const ParseErrorCase& c = GetParam();
  UpoDocument document;
  LoadUpo(document, testgw::SampleUpo(testgw::UpoShape{.lineBreak = "\r\n"}));
  std::string message;
  try {
    LoadUpo(document, c.text);
    FAIL() << "the text was accepted";
  } catch (const gate::EDOMParseError& e) {
    message = e.Message();
  }
  std::string tail = "\r\nLine: " + std::to_string(c.line) + "\r\n" + c.excerpt;
  ASSERT_GT(message.size(), tail.size());
  EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
  EXPECT_THAT(message.substr(0, message.size() - tail.size()), MatchesRegex("[^\r\n]+"));
  // The earlier UPO is gone; the failed text stays, as lines.
  EXPECT_FALSE(document.Active());
  EXPECT_EQ(document.XML(), gate::JoinLines(gate::SplitLines(c.text), "\r\n"));
  EXPECT_EQ(MessageOf([&] { document.SaveToFile("never-written.xml"); }), "No active document");
  EXPECT_EQ(MessageOf([&] { document.FileBytes(); }), "No active document");
}

std::string Repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseErrorTest,
    testing::Values(
        // Unlike the empty text, blanks alone have no root element.
        ParseErrorCase{"BlanksOnly", "  \r\n \t \r\n", 3, ""},
        // Forty characters, not bytes, of the offending line.
        ParseErrorCase{"ExcerptCountsCharacters", "<r>\r\n<a>" + Repeated("ą", 46) + "</b></r>", 2,
                       "<a>" + Repeated("ą", 37)},
        ParseErrorCase{"ContentAfterRoot", "<a/>x", 1, "<a/>x"},
        ParseErrorCase{"AttributeTwice", "<a>\n<b x='1' x='2'/></a>", 2, "<b x='1' x='2'/></a>"}),
    [](const testing::TestParamInfo<ParseErrorCase>& param) { return std::string(param.param.name); });

TEST(UpoDocumentTest, SecondLoadReplacesTheFirst) {
  UpoDocument document;
  LoadUpo(document, testgw::SampleUpo(testgw::UpoShape{.lineBreak = "\r\n"}));
  LoadUpo(document, "<drugi>ąę</drugi>");
  EXPECT_EQ(document.XML(), std::string(kUtf8Declaration) + "\r\n<drugi>ąę</drugi>\r\n");
}

// What is saved loads again as the same bytes, whatever the received text held. Found by fuzzing
// and not mended yet: a text with a NUL byte after its root is read by the other of the two
// parsers, the one that turns a CDATA section's CR LF (the shown text's line breaks) into LF, so
// its first save writes LF there and the save after reloading writes CR LF, as every other text
// does. To be enabled once both parsers keep a CDATA section's line breaks alike.
TEST(UpoDocumentTest, DISABLED_ASavedUpoLoadsAgainAsTheSameBytes) {
  const std::string received("<r><![CDATA[a\rb]]></r>\n\0", 24);
  UpoDocument document;
  LoadUpo(document, received);
  const std::string saved = document.FileBytes();
  UpoDocument reloaded;
  LoadUpo(reloaded, saved);
  EXPECT_EQ(reloaded.FileBytes(), saved);
}

TEST(UpoDocumentTest, DeactivatingKeepsTheTextLastReadFromTheTree) {
  UpoDocument document;
  LoadUpo(document, "<a/>");
  const std::string shown = document.XML();
  document.SetActive(false);
  EXPECT_FALSE(document.Active());
  EXPECT_EQ(document.XML(), shown);
  document.SetActive(true);
  EXPECT_EQ(document.XML(), shown);
}

// A loopback listener that no one should ever call: whatever the document refers to stays unfetched.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 1) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no loopback listener";
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~Listener() {
    if (fd_ >= 0) ::close(fd_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  std::string Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  bool Called() const {
    int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
    ::close(peer);
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

struct DoctypeCase {
  const char* name;
  std::string text;  // "{listener}" stands for the address of a listener no one should call
};

class DocumentTypeDeclaration : public testing::TestWithParam<DoctypeCase> {};

TEST_P(DocumentTypeDeclaration, IsRefusedAndNothingIsFetched) {
  Listener listener;
  std::string text = GetParam().text;
  if (const auto at = text.find("{listener}"); at != std::string::npos) {
    text.replace(at, std::string_view("{listener}").size(), listener.Url(""));
  }
  UpoDocument document;
  std::string message;
  try {
    LoadUpo(document, text);
  } catch (const gate::EDOMParseError& e) {
    message = e.Message();
  }
  EXPECT_THAT(message, MatchesRegex("[^\r\n]+\r\nLine: [12]\r\n<!DOCTYPE a .*"));
  EXPECT_FALSE(document.Active());
  EXPECT_FALSE(listener.Called());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DocumentTypeDeclaration,
    testing::Values(
        DoctypeCase{"ExternalEntityOverHttp", "<!DOCTYPE a [<!ENTITY x SYSTEM \"{listener}/x\">]><a>&x;</a>"},
        DoctypeCase{"ExternalSubset",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"{listener}/a.dtd\">\n<a/>"},
        DoctypeCase{"ExternalEntityFromAFile",
                    "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><a>&x;</a>"},
        // Entity expansion that would grow without end.
        DoctypeCase{"EntityExpansion",
                    "<!DOCTYPE a [<!ENTITY a0 \"ha\"><!ENTITY a1 \"&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;\">"
                    "<!ENTITY a2 \"&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;\"><!ENTITY a3 "
                    "\"&a2;&a2;&a2;&a2;&a2;&a2;&a2;&a2;\">]>"
                    "<a>&a3;&a3;&a3;&a3;&a3;&a3;&a3;&a3;</a>"}),
    [](const testing::TestParamInfo<DoctypeCase>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace app
