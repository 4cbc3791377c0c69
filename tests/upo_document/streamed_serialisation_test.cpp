#include "app/upo_document/streamed_serialisation.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/upo_document/tree_writer.h"
#include "app/upo_document/xml_declaration.h"
#include "tests/support/sample_upo.h"
#include "tests/support/tree_serialisation.h"

namespace app {
namespace {

struct TextCase {
  const char* name;
  std::string text;
};

std::string PrintCase(const testing::TestParamInfo<TextCase>& info) { return info.param.name; }

// Every kind of node and every character the serialiser escapes, in each place it can stand.
class StreamedSerialisationTest : public testing::TestWithParam<TextCase> {};

TEST_P(StreamedSerialisationTest, WritesWhatTheTreeWriterWritesForTheParsedTree) {
  const std::string& text = GetParam().text;
  const std::optional<std::string> expected = testgw::TreeSerialisation(text);
  ASSERT_TRUE(expected.has_value()) << "the parser refuses the case itself";
  std::string streamed;
  ASSERT_TRUE(SerialiseWhileParsing(text, streamed));
  EXPECT_EQ(streamed, *expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StreamedSerialisationTest,
    testing::Values(
        TextCase{"SampleUpo", testgw::SampleUpo()},
        TextCase{"SampleUpoWithCrLf", testgw::SampleUpo(testgw::UpoShape{.lineBreak = "\r\n"})},
        TextCase{"LargeCollectiveUpo", testgw::SampleUpo(256 * 1024)},
        TextCase{"NoDeclarationAndByteOrderMark", "\xEF\xBB\xBF<a>x</a>"},
        TextCase{"EmptyElements", "<a><b/><c></c><d x='1'/><e x=\"1\"></e></a>"},
        TextCase{"TextEscapes", "<a>&lt;&gt;&amp;&quot;&apos;&#13;&#10;&#9;]]&gt;\r\n\r zażółć &#x20AC;</a>"},
        TextCase{"AttributeEscapes",
                 "<a v='&lt;&gt;&amp;&quot;&apos;&#10;&#13;&#9;\"' w=\"a\tb\nc\r\nd\" u='ż&#x20AC;'/>"},
        TextCase{"AmpersandReferencesInAttributes",
                 "<a v='&#38;&#38;#38;&amp;amp;' w='&amp;' x='&#x26;lt;'/>"},
        TextCase{"CdataSections",
                 "<a><![CDATA[<b>&amp;</b>]]><![CDATA[]]>x<![CDATA[]]><![CDATA[a]]]]><![CDATA[>b]]>"
                 "<![CDATA[]]]><![CDATA[]>]]></a>"},
        TextCase{"EmptyCdataAlone", "<a><![CDATA[]]></a>"},
        // The tree's parser keeps CR LF inside a CDATA section as it came, and normalises it elsewhere.
        TextCase{"CdataWithCrLf", "<a>\r\n<![CDATA[x\r\ny\rz]]>\r\n</a>"},
        TextCase{"CommentsAndInstructions",
                 "<?first data?><!-- before --><?bare?><a><!----><?t ?><?t  x  ?>t<!--in-->"
                 "</a><!--after--><?last?>"},
        TextCase{"Namespaces",
                 "<p:a xmlns:p='urn:p' xmlns='urn:d' xmlns:q=\"urn:'q'\" p:x='1' xml:lang='pl'><b xmlns=''>"
                 "<p:c xmlns:xml='http://www.w3.org/XML/1998/namespace'/></b></p:a>"},
        // The parser keeps "&#38;" for a literal "&" in a namespace name, and the tree writes it so.
        TextCase{"NamespaceNamesWithReferences", "<a xmlns='urn:a&amp;b' xmlns:s='urn:&#38;x'/>"},
        TextCase{"WhitespaceOnlyText", "<a>\n  <b>  </b>\t\n</a>"},
        TextCase{"DeclarationWithOtherEncoding", "<?xml version='1.0' encoding='ISO-8859-2'?><a>ż</a>"}),
    PrintCase);

// What the tree's parse refuses is refused here too, so that the caller gives the tree's error.
TEST(StreamedSerialisationRefusalTest, TakesNoTextTheTreesParseRefuses) {
  for (const std::string_view text :
       {"<a>", "<a></b>", "<p:a/>", "<a>&undeclared;</a>", "", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",
        "<a/><b/>", "<a x='1' x='2'/>"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(testgw::TreeSerialisation(text).has_value());
    std::string streamed;
    EXPECT_FALSE(SerialiseWhileParsing(std::string(text), streamed));
  }
}

// A declaration naming another encoding converts the streamed UTF-8 as it converts the tree's.
class SerialisedTreeEncodingTest : public testing::TestWithParam<const char*> {};

TEST_P(SerialisedTreeEncodingTest, WritesTheBytesTheTreeWriterWrites) {
  const std::string text = "<a v='ż€\"'><!--ż€--><?p ż€?>zażółć € <![CDATA[ż€]]><ż€ ż€='ż€'/></a>";
  XmlDeclaration declaration{.present = true, .version = "1.0", .encoding = GetParam(), .standalone = ""};
  testgw::StringByteSink fromTree;
  const base::xml::DocPtr tree = testgw::ParsedUpoTree(text);
  ASSERT_TRUE(tree);
  ASSERT_TRUE(WriteTree(*tree, declaration, TreeEncoding::kDeclared, fromTree));

  std::string serialised;
  ASSERT_TRUE(SerialiseWhileParsing(text, serialised));
  testgw::StringByteSink fromStream;
  ASSERT_TRUE(WriteSerialisedTree(serialised, declaration, TreeEncoding::kDeclared, fromStream));
  EXPECT_EQ(fromStream.Bytes(), fromTree.Bytes());
}

INSTANTIATE_TEST_SUITE_P(Encodings, SerialisedTreeEncodingTest,
                         testing::Values("UTF-8", "ISO-8859-2", "windows-1250", "US-ASCII", "UTF-16"));

}  // namespace
}  // namespace app
