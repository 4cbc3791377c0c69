// The printable receipt, read back with pdftotext.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/upo_pdf/upo_pdf.h"
#include "gateway/base/errors.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pdf_text.h"
#include "tests/support/sample_upo.h"
#include "tests/support/temp_folder.h"

namespace {

using testgw::Words;

constexpr char kTitle[] = "Urzędowe Poświadczenie Odbioru Dokumentu Elektronicznego";

class UpoPdfTest : public testing::Test {
 protected:
  // Renders `upo` (saved first, so that sha256sum sees the very bytes) and reads the pages back.
  std::vector<std::string> Render(const std::string& upo,
                                  std::optional<std::string> signatureLine = std::nullopt) {
    testgw::WriteFileBytes(upoPath, upo);
    app::WriteUpoPdf(app::PdfRenderInput{upo, std::move(signatureLine)}, pdfPath);
    return testgw::PdfPageTexts(pdfPath);
  }

  std::size_t FilesInFolder() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder.Path()),
                                                  std::filesystem::directory_iterator()));
  }

  testgw::TempFolder folder{"upo-pdf-test"};
  const std::string upoPath = folder / "upo.xml";
  const std::string pdfPath = folder / "upo.pdf";
};

TEST_F(UpoPdfTest, ReceiptInsideASignatureShowsTitleLabelsPolishValuesHashAndPageNumber) {
  const std::vector<std::string> pages = Render(testgw::SampleUpo());
  ASSERT_EQ(pages.size(), 1u);
  const std::string text = Words(pages[0]);
  EXPECT_EQ(text.find(kTitle), 0u) << text;
  for (const char* shown :
       {"Nazwa podmiotu przyjmującego Ministerstwo Finansów",
        "Numer referencyjny 0f3a9c5e7d2b4a6c8e1f0a2b3c4d5e6f", "Nazwa pliku zeznanie_roczne_łódź_żółw.xml",
        "Data wpłynięcia 2024-03-15T10:42:07.123+01:00", "Kod formularza PIT-37", "Kod systemowy PIT-37 (25)",
        "Rola Podatnik – osoba fizyczna", "Podmiot Zażółć Gęślą Jaźń & Syn <sp. j.>",
        "ścieżka „ą ę ł ó ś ż ź ć ń”"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  }
  // The signature that carries the receipt is no part of what it says.
  EXPECT_EQ(text.find("DigestValue"), std::string::npos);
  EXPECT_EQ(text.find("X509SubjectName"), std::string::npos);
  EXPECT_NE(text.find("SHA-256 pliku UPO: " + testgw::Sha256sumOf(upoPath)), std::string::npos) << text;
  EXPECT_NE(text.find("Strona 1 z 1"), std::string::npos);
}

TEST_F(UpoPdfTest, ElementsComeInDocumentOrderAndUnknownNamesAsTheyAre) {
  const std::vector<std::string> pages = Render(
      "<Potwierdzenie xmlns='urn:inny'><NumerReferencyjny>R-1</NumerReferencyjny>"
      "<ZupelnieNowyElement>wartość źródłowa</ZupelnieNowyElement>"
      "<Grupa><Wewnatrz atrybutNieznany='ą'>ż</Wewnatrz></Grupa>"
      "<StempelCzasu>2024-01-02</StempelCzasu></Potwierdzenie>");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(
      Words(pages[0]).find("Numer referencyjny R-1 ZupelnieNowyElement wartość źródłowa Grupa Wewnatrz ż "
                           "atrybutNieznany ą Stempel czasu 2024-01-02"),
      std::string::npos)
      << pages[0];
}

TEST_F(UpoPdfTest, SignatureLineComesLast) {
  const std::vector<std::string> pages =
      Render(testgw::SampleUpo(), "Podpis poprawny; podpisał: Bramka testowa");
  ASSERT_EQ(pages.size(), 1u);
  const std::string text = Words(pages[0]);
  const std::size_t signature = text.find("Podpis Podpis poprawny; podpisał: Bramka testowa");
  ASSERT_NE(signature, std::string::npos) << text;
  EXPECT_GT(signature, text.find("Uwagi"));
}

// Every page of a collective UPO carries the hash and its number, the entries form one table, and
// more entries take more pages.
TEST_F(UpoPdfTest, CollectiveUpoIsOneTableOverPagesThatGrowWithTheEntries) {
  std::size_t pagesBefore = 0;
  for (const std::size_t entries : {1, 30, 120}) {
    const testgw::CollectiveUpoText upo = testgw::CollectiveUpo(0, entries);
    const std::vector<std::string> pages = Render(upo.text);
    ASSERT_GT(pages.size(), pagesBefore) << entries << " entries";
    pagesBefore = pages.size();
    const std::string hash = testgw::Sha256sumOf(upoPath);
    ASSERT_EQ(hash.size(), 64u);
    for (std::size_t page = 0; page < pages.size(); ++page) {
      const std::string text = Words(pages[page]);
      EXPECT_NE(text.find("SHA-256 pliku UPO: " + hash), std::string::npos) << "page " << page + 1;
      EXPECT_NE(text.find("Strona " + std::to_string(page + 1) + " z " + std::to_string(pages.size())),
                std::string::npos)
          << "page " << page + 1;
    }
    std::string all;
    for (const std::string& page : pages) all += Words(page) + ' ';
    EXPECT_NE(all.find("Dokumenty (" + std::to_string(entries) + ")"), std::string::npos);
    EXPECT_NE(all.find("Urząd"), std::string::npos);
    EXPECT_NE(all.find("Imię (pierwsze) Zażółć"), std::string::npos);
    // The last entry made it onto paper, after the table's heading on a later page.
    EXPECT_NE(all.rfind(" " + std::to_string(entries) + " "), std::string::npos);
  }
}

TEST_F(UpoPdfTest, ValueLongerThanAPageIsCutBetweenLinesAndLosesNoWord) {
  constexpr int kWords = 3000;
  std::string value;
  for (int word = 1; word <= kWords; ++word) value += "słowo" + std::to_string(word) + " ";
  const std::vector<std::string> pages = Render(
      "<Potwierdzenie><Uwagi>" + value + "</Uwagi><StempelCzasu>koniec</StempelCzasu></Potwierdzenie>");
  ASSERT_GT(pages.size(), 1u);
  std::string all;
  for (const std::string& page : pages) all += Words(page) + ' ';
  std::size_t at = 0;
  for (int word = 1; word <= kWords; ++word) {
    at = all.find("słowo" + std::to_string(word) + " ", at);
    ASSERT_NE(at, std::string::npos) << "słowo" << word;
  }
  EXPECT_NE(all.find("Stempel czasu koniec", at), std::string::npos);
}

struct BrokenUpo {
  const char* name;
  std::string upo;
  const char* error;
};
void PrintTo(const BrokenUpo& entry, std::ostream* out) { *out << entry.name; }

class UpoPdfBrokenTest : public UpoPdfTest, public testing::WithParamInterface<BrokenUpo> {};

TEST_P(UpoPdfBrokenTest, GivesItsErrorAndLeavesNoFileAndTheOldOneAlone) {
  testgw::WriteFileBytes(pdfPath, "earlier PDF");
  try {
    app::WriteUpoPdf(app::PdfRenderInput{GetParam().upo, std::nullopt}, pdfPath);
    FAIL() << "rendered";
  } catch (const gate::Exception& error) {
    EXPECT_EQ(std::string(error.what()).rfind(GetParam().error, 0), 0u) << error.what();
  }
  EXPECT_EQ(testgw::ReadFileBytes(pdfPath), "earlier PDF");
  EXPECT_EQ(FilesInFolder(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Upos, UpoPdfBrokenTest,
    testing::Values(BrokenUpo{"Empty", "", "the UPO cannot be read: "},
                    BrokenUpo{"CutShort", testgw::SampleUpo().substr(0, 900), "the UPO cannot be read: "},
                    BrokenUpo{"DocumentType", "<!DOCTYPE Potwierdzenie [<!ENTITY x 'y'>]><Potwierdzenie/>",
                              "the UPO cannot be read: "},
                    BrokenUpo{"NoReceipt", "<Inny><Dokument/></Inny>",
                              "the file holds no UPO: there is no Potwierdzenie element"}),
    [](const auto& entry) { return std::string(entry.param.name); });

TEST_F(UpoPdfTest, FolderThatDoesNotExistIsNamedInTheErrorAndNothingIsLeft) {
  const std::string target = folder / "missing/upo.pdf";
  try {
    app::WriteUpoPdf(app::PdfRenderInput{testgw::SampleUpo(), std::nullopt}, target);
    FAIL() << "written";
  } catch (const gate::Exception& error) {
    EXPECT_EQ(std::string(error.what()).rfind(target + ": ", 0), 0u) << error.what();
  }
  EXPECT_EQ(FilesInFolder(), 0u);
}

}  // namespace
