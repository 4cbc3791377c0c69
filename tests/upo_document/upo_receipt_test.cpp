// The receipt of a UPO and the reference number it names, read from the tree and while parsing.

#include "app/upo_document/upo_receipt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gateway/xml/xml_parse.h"
#include "tests/support/sample_upo.h"

namespace {

struct ReceiptCase {
  const char* name;
  std::string upo;
  std::size_t receipts;              // 0, 1, or 2 for more than one
  std::vector<std::string> numbers;  // what the receipts name, in document order
};
void PrintTo(const ReceiptCase& entry, std::ostream* out) { *out << entry.name; }

class ReceiptOfAUpo : public testing::TestWithParam<ReceiptCase> {};

// The tree's reading and the one while parsing name the same numbers.
TEST_P(ReceiptOfAUpo, IsFoundAndNamesItsNumber) {
  const ReceiptCase& row = GetParam();
  EXPECT_EQ(app::ReceiptReferenceNumbers(row.upo), row.numbers);

  gate::xml::ParseFailure failure;
  const base::xml::DocPtr document = gate::xml::TryParseDocument(row.upo, {}, failure);
  ASSERT_TRUE(document) << failure.reason;
  const app::ReceiptSearch search = app::FindReceipts(*document);
  EXPECT_EQ(search.receipt != nullptr, row.receipts > 0);
  EXPECT_EQ(search.moreThanOne, row.receipts > 1);
  if (row.receipts == 1) {
    const std::optional<std::string> number = app::ReferenceNumberOf(*search.receipt);
    EXPECT_EQ(number.has_value(), !row.numbers.empty());
    if (number && !row.numbers.empty()) {
      EXPECT_EQ(*number, row.numbers.front());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Upos, ReceiptOfAUpo,
    testing::Values(
        ReceiptCase{
            "InASignedObject", testgw::SampleUpo(), 1, {std::string(testgw::kSampleUpoReferenceNumber)}},
        ReceiptCase{
            "CollectiveAtTheRoot", testgw::CollectiveUpo(0, 2).text, 1, {"4f1e9c2ab7d3086e5c21f0a9b8e7d6c5"}},
        ReceiptCase{
            "BlanksAroundAndCdata",
            "<Potwierdzenie><NumerReferencyjny>\n  R-<![CDATA[1]]>\t</NumerReferencyjny></Potwierdzenie>",
            1,
            {"R-1"}},
        ReceiptCase{"OnlyTheTextDirectlyInside",
                    "<Potwierdzenie><NumerReferencyjny>R-1<b>x</b></NumerReferencyjny></Potwierdzenie>",
                    1,
                    {"R-1"}},
        ReceiptCase{"NoNumber", "<Potwierdzenie><Inny>R-1</Inny></Potwierdzenie>", 1, {}},
        ReceiptCase{
            "NumberDeeperInsideIsNotTheReceipts",
            "<Potwierdzenie><Dokument><NumerReferencyjny>R-2</NumerReferencyjny></Dokument></Potwierdzenie>",
            1,
            {}},
        ReceiptCase{"NumberOutsideAReceipt", "<a><NumerReferencyjny>R-1</NumerReferencyjny></a>", 0, {}},
        ReceiptCase{
            "TwoReceipts",
            "<a><p:Potwierdzenie xmlns:p='urn:p'><p:NumerReferencyjny>R-1</p:NumerReferencyjny>"
            "</p:Potwierdzenie><Potwierdzenie><NumerReferencyjny>R-2</NumerReferencyjny></Potwierdzenie></a>",
            2,
            {"R-1", "R-2"}},
        ReceiptCase{"OneInsideAnother",
                    "<Potwierdzenie><NumerReferencyjny>R-1</NumerReferencyjny><Potwierdzenie>"
                    "<NumerReferencyjny>R-2</NumerReferencyjny></Potwierdzenie></Potwierdzenie>",
                    2,
                    {"R-1", "R-2"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ReceiptReferenceNumbers, NoneFromTextThatIsNoXml) {
  EXPECT_TRUE(app::ReceiptReferenceNumbers("<Potwierdzenie><NumerReferencyjny>R-1").empty());
}

}  // namespace
