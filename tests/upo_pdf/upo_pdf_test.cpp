// The printable receipt, read back with pdftotext.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/upo_pdf/upo_pdf.h"
#include "foundation/exception.h"
#include "gateway/soap_https/answer_limits.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pdf_text.h"
#include "tests/support/sample_upo.h"
#include "tests/support/temp_folder.h"

namespace {

using testgw::Words;

// Each receipt goes through WriteUpoPdf into a scratch folder, and the finished PDF is read back
// as page texts, page size or word boxes to be compared with the XML it came from. Render is the
// common path: it saves the XML, writes the PDF, keeps the returned notes and hands back the page
// texts, so hashes and sizes have to be read after it. The failure tests call WriteUpoPdf directly
// instead, which keeps upo.xml out of the folder and lets them count what a failed run leaves
// behind. Parameterised fixtures add long values and broken input to the same setup.
constexpr char kTitle[] = "Urzędowe Poświadczenie Odbioru Dokumentu Elektronicznego";
// The collective UPO of the performance yardstick: 1 MiB.
constexpr std::size_t kYardstickEntries = 1567;
// Compared with a whole-number quotient, so it bounds the page count: 1567 entries on 44 pages
// give 35 and pass, on 45 pages they give 34 and fail.
constexpr std::size_t kLeastEntriesAPage = 35;
// The longest value expected to print whole. Exactly 50000 characters are kept uncut, and a longer
// value is expected to keep its first 50000 and gain a marker.
constexpr std::size_t kMaxPrintedValueChars = 50000;

// The texts of the `entry`th (from 0) Dokument of a collective UPO: its elements' texts, and
// the attributes of its form code.
std::vector<std::string> EntryValues(const std::string& upo, std::size_t entry) {
  // The search runs once more than `entry`, so entry 0 takes one find. The added 1 steps past the
  // "<" just found, which moves the next find on to the following Dokument. The entry must exist,
  // since npos + 1 wraps to 0.
  std::size_t at = 0;
  for (std::size_t skipped = 0; skipped <= entry; ++skipped) at = upo.find("<Dokument>", at) + 1;
  // The cut starts at "Dokument>" without its "<", so the element pattern below cannot take
  // Dokument itself for a match.
  const std::string dokument = upo.substr(at, upo.find("</Dokument>", at) - at);
  std::vector<std::string> values;
  static const std::regex kElementText(R"re(<(\w+)[^>]*>([^<]+)</\1>)re");
  static const std::regex kAttribute(R"re((\w+)="([^"]*)")re");
  // The pattern wants text without "<" between an opening tag and the closing tag of the same
  // name, so it yields innermost elements with text. Parents and empty elements add nothing. The
  // text stays as written in the XML, with entities undecoded.
  for (std::sregex_iterator text(dokument.begin(), dokument.end(), kElementText), end; text != end; ++text) {
    values.push_back((*text)[2]);
  }
  // Attributes come after the element texts, not in document order, so an index such as values[1]
  // counts element texts first.
  for (std::sregex_iterator attribute(dokument.begin(), dokument.end(), kAttribute), end; attribute != end;
       ++attribute) {
    values.push_back((*attribute)[2]);
  }
  return values;
}

// The blank after each page keeps its last word apart from the next page's first one, so a search
// for a number between blanks also works at a page's end.
std::string AllWords(const std::vector<std::string>& pages) {
  std::string all;
  for (const std::string& page : pages) all += Words(page) + ' ';
  return all;
}

// Googletest builds a new fixture for each test, so paths, files and notes are not carried over
// from one test to another.
class UpoPdfTest : public testing::Test {
 protected:
  // Renders `upo` (saved first, so that sha256sum sees the very bytes) and reads the pages back.
  std::vector<std::string> Render(const std::string& upo,
                                  std::optional<std::string> signatureLine = std::nullopt) {
    testgw::WriteFileBytes(upoPath, upo);
    // The notes are replaced on each call, so a test that renders several times sees those of its
    // last receipt.
    notes = app::WriteUpoPdf(app::PdfRenderInput{upo, std::move(signatureLine)}, pdfPath);
    return testgw::PdfPageTexts(pdfPath);
  }

  // Counts the entries directly in the folder, whatever their names, so a temporary file left by a
  // failed write shows up as well. A default-constructed iterator is the end of the range.
  std::size_t FilesInFolder() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder.Path()),
                                                  std::filesystem::directory_iterator()));
  }

  // Has to stay above the two paths: members are initialised in order of declaration, and both
  // paths are built from the folder.
  testgw::TempFolder folder{"upo-pdf-test"};
  const std::string upoPath = folder / "upo.xml";
  const std::string pdfPath = folder / "upo.pdf";
  app::PdfNotes notes;
};

TEST_F(UpoPdfTest, ReceiptInsideASignatureShowsTitleLabelsPolishValuesHashAndPageNumber) {
  const std::vector<std::string> pages = Render(testgw::SampleUpo());
  ASSERT_EQ(pages.size(), 1u);
  const std::string text = Words(pages[0]);
  // Position 0 means that nothing is printed ahead of the title.
  EXPECT_EQ(text.find(kTitle), 0u) << text;
  // Label and value are searched as one string, so a value under the wrong label fails. The "&"
  // and "<sp. j.>" also show that entities are decoded, since XML text cannot hold those
  // characters raw.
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

// One search string covers the whole sequence and so proves the order. Known names get a Polish
// label, unknown ones stay as written, a group's name precedes its children, and an element's own
// text precedes its attributes. The namespace of the root is an invented one, and the receipt is
// still found.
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
  // The first "Podpis" is the row's label and the second begins the line passed in, so the doubled
  // word tells the row from the bare text.
  const std::size_t signature = text.find("Podpis Podpis poprawny; podpisał: Bramka testowa");
  ASSERT_NE(signature, std::string::npos) << text;
  // This also needs "Uwagi" to be on the page: if it were missing, find would give npos, the
  // largest value, and the comparison would fail.
  EXPECT_GT(signature, text.find("Uwagi"));
}

// Every page of a collective UPO carries the hash and its number, the entries form one table, and
// more entries take more pages.
TEST_F(UpoPdfTest, CollectiveUpoIsOneTableOverPagesThatGrowWithTheEntries) {
  // Starting from 0 makes the first round demand at least one page. After that 30 entries must
  // take more pages than 1, and 120 more than 30.
  std::size_t pagesBefore = 0;
  for (const std::size_t entries : {1, 30, 120}) {
    const testgw::CollectiveUpoText upo = testgw::CollectiveUpo(0, entries);
    const std::vector<std::string> pages = Render(upo.text);
    ASSERT_GT(pages.size(), pagesBefore) << entries << " entries";
    pagesBefore = pages.size();
    // Taken anew in each round, because Render has just overwritten the saved UPO. The length
    // check keeps an empty hash from matching trivially in the page search.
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

// The words are numbered, so a lost or misplaced one can be named. A receipt on a single page
// would prove nothing about the cut, hence the demand for more than one.
TEST_F(UpoPdfTest, ValueLongerThanAPageIsCutBetweenLinesAndLosesNoWord) {
  constexpr int kWords = 3000;
  std::string value;
  for (int word = 1; word <= kWords; ++word) value += "słowo" + std::to_string(word) + " ";
  const std::vector<std::string> pages = Render(
      "<Potwierdzenie><Uwagi>" + value + "</Uwagi><StempelCzasu>koniec</StempelCzasu></Potwierdzenie>");
  ASSERT_GT(pages.size(), 1u);
  std::string all;
  for (const std::string& page : pages) all += Words(page) + ' ';
  // Each search resumes where the previous word was found, so order is checked along with
  // presence. The trailing blank keeps "słowo1 " from matching inside "słowo10 ".
  std::size_t at = 0;
  for (int word = 1; word <= kWords; ++word) {
    at = all.find("słowo" + std::to_string(word) + " ", at);
    ASSERT_NE(at, std::string::npos) << "słowo" << word;
  }
  // Searching from the last word's position shows that the next element is printed after the long
  // value.
  EXPECT_NE(all.find("Stempel czasu koniec", at), std::string::npos);
}

// A payroll office's collective receipt fits on a few dozen pages: an entry takes two lines, and
// nothing of it is lost on the way.
TEST_F(UpoPdfTest, CollectiveUpoPrintsAtLeast35EntriesAPageAndEveryValueOfAnEntry) {
  const testgw::CollectiveUpoText upo = testgw::CollectiveUpo(0, kYardstickEntries);
  const std::vector<std::string> pages = Render(upo.text);
  ASSERT_FALSE(pages.empty());
  EXPECT_GE(kYardstickEntries / pages.size(), kLeastEntriesAPage) << pages.size() << " pages";
  const testgw::PdfPageSize size = testgw::FirstPageSize(pdfPath);
  EXPECT_LT(size.width, size.height) << "upright";
  const std::string all = AllWords(pages);
  // A VAT-7 after a PIT-36: its tax code, kind and schema version are shown, not taken from above.
  constexpr std::size_t kSampled = 777;
  const std::vector<std::string> values = EntryValues(upo.text, kSampled);
  // Pins how many values the patterns extract, so that the loop below cannot pass by checking
  // fewer.
  ASSERT_EQ(values.size(), 14u);
  // The sample index counts from 0 and the printed number from 1, so index 777 is looked up as "
  // 778 ".
  const std::size_t number = all.find(" " + std::to_string(kSampled + 1) + " " + values[1] + " (22) ");
  ASSERT_NE(number, std::string::npos) << values[1];
  // The text ends at the number of the next entry, " 779 ", so a value printed only in some other
  // entry does not count.
  const std::string entry =
      all.substr(number, all.find(" " + std::to_string(kSampled + 2) + " ", number) - number);
  for (const std::string& value : values)
    EXPECT_NE(entry.find(value), std::string::npos) << value << "\n" << entry;
  EXPECT_EQ(notes.valuesCut, 0u);
}

// The form code stands with its system code; its tax code, kind and schema version go under it
// only where they differ from the entry above (PIT-37, PIT-36, VAT-7, PIT-11, CIT-8, PIT-37).
TEST_F(UpoPdfTest, FormCodeShowsItsSystemCodeAndItsOtherAttributesWhereTheyChange) {
  const std::vector<std::string> pages = Render(testgw::CollectiveUpo(0, 6).text);
  ASSERT_EQ(pages.size(), 1u);
  const std::string text = Words(pages[0]);
  EXPECT_NE(text.find("1 PIT-37 (29) "), std::string::npos) << text;
  EXPECT_NE(text.find("3 VAT-7 (22) "), std::string::npos) << text;
  std::size_t detailLines = 0;
  // The separators with kind and schema version mark a detail line, so counting them counts the
  // entries that print one. Six entries give five lines: one has the same details as the entry
  // above it.
  for (std::size_t at = text.find(" · Z · 1-0E"); at != std::string::npos;
       at = text.find(" · Z · 1-0E", at + 1))
    ++detailLines;
  EXPECT_EQ(detailLines, 5u) << text;
  // In the table the system code stands in brackets after the form code, so its label must not
  // appear.
  EXPECT_EQ(text.find("Kod systemowy"), std::string::npos) << text;
}

// Below 6 pt a printout is hard to read; a value, which a reader may have to copy, keeps 7 pt.
TEST_F(UpoPdfTest, NoTextIsSetBelow6PointsAndNoValueBelow7) {
  const testgw::CollectiveUpoText upo = testgw::CollectiveUpo(0, 40);
  // The signature line is passed so that its size is measured too.
  Render(upo.text, "Podpis poprawny");
  const std::vector<testgw::PdfWord> words = testgw::PdfWords(pdfPath);
  ASSERT_FALSE(words.empty());
  std::vector<std::string> values = EntryValues(upo.text, 0);
  for (const char* row : {"Ministerstwo Finansów", "2024-04-12T09:41:33.120+02:00", "Podpis poprawny"})
    values.emplace_back(row);
  // The PDF is read back word by word, so the values are split at blanks to be comparable.
  std::set<std::string> valueWords;
  for (const std::string& value : values) {
    std::istringstream split(value);
    for (std::string word; split >> word;) valueWords.insert(word);
  }
  // A hundredth of a point is below the precision of the boxes.
  constexpr double kRounding = 0.01;
  // Collects the value words that were really measured. The final comparison with valueWords fails
  // if one was missing from the PDF or split in two, which would otherwise escape the 7 pt check.
  std::set<std::string> seen;
  for (const testgw::PdfWord& word : words) {
    EXPECT_GE(word.points, 6.0 - kRounding) << word.text;
    // Words outside the values, such as labels and the footer, are held to 6 pt alone. A label
    // that equals a value word is held to 7 pt as well.
    if (!valueWords.contains(word.text)) continue;
    EXPECT_GE(word.points, 7.0 - kRounding) << word.text;
    seen.insert(word.text);
  }
  EXPECT_EQ(seen, valueWords);
}

// Entries whose values would wrap across an upright page but fit across a turned one turn the
// receipt: fewer pages.
TEST_F(UpoPdfTest, TableTurnsTheReceiptWhenThatTakesFewerPages) {
  std::string upo = "<Potwierdzenie><NumerReferencyjny>R-2</NumerReferencyjny>";
  for (int entry = 0; entry < 300; ++entry) {
    upo += "<Dokument>";
    // Twelve columns, with a blank in each value where it could wrap. Entry 299 holds "wart 399-0"
    // to "wart 399-11", which is what the last row is recognised by.
    for (int field = 0; field < 12; ++field) {
      upo += "<Pole" + std::to_string(field) + ">wart " + std::to_string(100 + entry) + "-" +
             std::to_string(field) + "</Pole" + std::to_string(field) + ">";
    }
    upo += "</Dokument>";
  }
  const std::vector<std::string> pages = Render(upo + "</Potwierdzenie>");
  const testgw::PdfPageSize size = testgw::FirstPageSize(pdfPath);
  // Wider than high means the page was turned.
  EXPECT_GT(size.width, size.height);
  const std::string all = AllWords(pages);
  EXPECT_NE(all.find("Numer referencyjny R-2"), std::string::npos) << all;
  EXPECT_NE(all.find("300 wart 399-0 wart 399-1 wart 399-2"), std::string::npos) << all;
}

// A `digits` of 0 stands for the length that fills the document up to the answer body limit.
struct LongValue {
  const char* name;
  std::size_t digits;
};
// Googletest finds this through the argument's namespace and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const LongValue& entry, std::ostream* out) { *out << entry.name; }

class UpoPdfLongValueTest : public UpoPdfTest, public testing::WithParamInterface<LongValue> {};

// A value without blanks as long as a UPO can come is cut, and the cut says how much it leaves
// out; what comes after it is printed as ever.
TEST_P(UpoPdfLongValueTest, IsCutWithTheNumberOfCharactersLeftOut) {
  const std::string head = "<Potwierdzenie><Uwagi>";
  const std::string tail = "</Uwagi><StempelCzasu>koniec</StempelCzasu></Potwierdzenie>";
  // Head and tail are subtracted, so that the whole document, not the value alone, comes to
  // exactly kMaxAnswerBodyBytes.
  const std::size_t digits = GetParam().digits != 0
                                 ? GetParam().digits
                                 : gate::https::kMaxAnswerBodyBytes - head.size() - tail.size();
  std::string upo;
  upo.reserve(head.size() + digits + tail.size());
  upo.append(head).append(digits, '7').append(tail);
  const std::vector<std::string> pages = Render(upo);
  const std::string all = AllWords(pages);
  // The footer of every page holds digits of its own.
  const std::string hash = testgw::Sha256sumOf(upoPath);
  // The value consists of sevens, so counting them tells how much of it was printed, once the
  // sevens from other places are taken off. The hash repeats on each page, hence the
  // multiplication.
  std::size_t footerSevens =
      static_cast<std::size_t>(std::count(hash.begin(), hash.end(), '7')) * pages.size();
  // Page numbers add theirs: "17 z 27" holds two.
  for (std::size_t page = 1; page <= pages.size(); ++page) {
    const std::string number = std::to_string(page) + " z " + std::to_string(pages.size());
    footerSevens += static_cast<std::size_t>(std::count(number.begin(), number.end(), '7'));
  }
  // 65536 digits give "pominięto 15536 znaków". The min keeps the unsigned difference at 0 instead
  // of wrapping when the value fits.
  const std::string marker =
      "… (pominięto " + std::to_string(digits - std::min(digits, kMaxPrintedValueChars)) + " znaków)";
  // The marker's own number can hold a seven: 1048576 digits leave out 998576. For a value that
  // fits, the marker is not printed, but its 0 has no seven and takes nothing off.
  const std::size_t kept = static_cast<std::size_t>(std::count(all.begin(), all.end(), '7')) - footerSevens -
                           static_cast<std::size_t>(std::count(marker.begin(), marker.end(), '7'));
  if (digits <= kMaxPrintedValueChars) {
    EXPECT_EQ(all.find("pominięto"), std::string::npos);
    EXPECT_EQ(kept, digits);
    EXPECT_EQ(notes.valuesCut, 0u);
  } else {
    EXPECT_NE(all.find(marker), std::string::npos) << marker;
    EXPECT_EQ(kept, kMaxPrintedValueChars);
    EXPECT_EQ(notes.valuesCut, 1u);
  }
  EXPECT_NE(all.find("Stempel czasu koniec"), std::string::npos);
}

// The first row sits exactly on the limit and must stay whole; the others lie above it.
INSTANTIATE_TEST_SUITE_P(Lengths, UpoPdfLongValueTest,
                         testing::Values(LongValue{"AtTheLimit", kMaxPrintedValueChars},
                                         LongValue{"Of64KiB", 64 * 1024}, LongValue{"Of1MiB", 1024 * 1024},
                                         LongValue{"AtTheBodyLimit", 0}),
                         [](const auto& entry) { return std::string(entry.param.name); });

// `error` is the beginning of the expected message, so details from the parser may follow it.
struct BrokenUpo {
  const char* name;
  std::string upo;
  const char* error;
};
// Keeps the XML, which runs to megabytes in one row, out of the test output.
void PrintTo(const BrokenUpo& entry, std::ostream* out) { *out << entry.name; }

std::string Repeated(std::string_view head, std::string_view piece, std::size_t times,
                     std::string_view tail) {
  std::string text(head);
  for (std::size_t time = 0; time < times; ++time) text += piece;
  return text.append(tail);
}

// The inner call opens the elements and its result is the head of the outer call, which closes
// them. Depth 2 gives "<Potwierdzenie><a><a>dno</a></a></Potwierdzenie>".
std::string Nested(std::size_t depth) {
  return Repeated(Repeated("<Potwierdzenie>", "<a>", depth, "dno"), "</a>", depth, "</Potwierdzenie>");
}

// The attributes are numbered because XML forbids the same name twice in one element; equal names
// would fail as unreadable before reaching the size limit.
std::string AttributesOnOneElement(std::size_t attributes) {
  std::string upo = "<Potwierdzenie><Uwagi";
  for (std::size_t attribute = 0; attribute < attributes; ++attribute)
    upo += " a" + std::to_string(attribute) + "='1'";
  return upo + "/></Potwierdzenie>";
}

// Pole0, Pole1 and so on: the number of different element names grows with the entries, while each
// entry stays tiny.
std::string EntriesWithNamesOfTheirOwn(std::size_t entries) {
  std::string upo = "<Potwierdzenie>";
  for (std::size_t entry = 0; entry < entries; ++entry) {
    const std::string name = "Pole" + std::to_string(entry);
    upo += "<Dokument><" + name + ">1</" + name + "></Dokument>";
  }
  return upo + "</Potwierdzenie>";
}

class UpoPdfBrokenTest : public UpoPdfTest, public testing::WithParamInterface<BrokenUpo> {};

TEST_P(UpoPdfBrokenTest, GivesItsErrorAndLeavesNoFileAndTheOldOneAlone) {
  // An existing file at the target shows whether a failed run touches it.
  testgw::WriteFileBytes(pdfPath, "earlier PDF");
  try {
    app::WriteUpoPdf(app::PdfRenderInput{GetParam().upo, std::nullopt}, pdfPath);
    FAIL() << "rendered";
  } catch (const base::Exception& error) {
    // rfind from position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(std::string(error.what()).rfind(GetParam().error, 0), 0u) << error.what();
  }
  EXPECT_EQ(testgw::ReadFileBytes(pdfPath), "earlier PDF");
  // The one file is the earlier PDF, so no partial output lies beside it.
  EXPECT_EQ(FilesInFolder(), 1u);
}

// The two count limits are exceeded by one, 2000001 against 2000000 and 20001 against 20000, which
// places the boundary as well as the message.
INSTANTIATE_TEST_SUITE_P(
    Upos, UpoPdfBrokenTest,
    testing::Values(
        BrokenUpo{"Empty", "", "the UPO cannot be read: "},
        BrokenUpo{"CutShort", testgw::SampleUpo().substr(0, 900), "the UPO cannot be read: "},
        BrokenUpo{"DocumentType", "<!DOCTYPE Potwierdzenie [<!ENTITY x 'y'>]><Potwierdzenie/>",
                  "the UPO cannot be read: "},
        BrokenUpo{"NoReceipt", "<Inny><Dokument/></Inny>",
                  "the file holds no UPO: there is no Potwierdzenie element"},
        BrokenUpo{"ElementsPastWhatAPrintoutTakes",
                  Repeated("<Potwierdzenie>", "<a/>", 2'000'001, "</Potwierdzenie>"),
                  "the UPO is too large to print: more than 2000000 elements and attributes"},
        BrokenUpo{"AttributesInOneElementPastWhatAPrintoutTakes", AttributesOnOneElement(20'001),
                  "the UPO is too large to print: more than 20000 attributes in one element"},
        BrokenUpo{"NestedTenThousandDeep", Nested(10'000),
                  "the UPO cannot be read: Excessive depth in document: more than 256 nested elements"},
        BrokenUpo{"EntriesEachWithElementsOfTheirOwn", EntriesWithNamesOfTheirOwn(2'500),
                  "the UPO cannot be printed: its Dokument entries hold too many different elements"}),
    [](const auto& entry) { return std::string(entry.param.name); });

TEST_F(UpoPdfTest, FolderThatDoesNotExistIsNamedInTheErrorAndNothingIsLeft) {
  const std::string target = folder / "missing/upo.pdf";
  try {
    app::WriteUpoPdf(app::PdfRenderInput{testgw::SampleUpo(), std::nullopt}, target);
    FAIL() << "written";
  } catch (const base::Exception& error) {
    // The message must begin with the full target path, followed by a colon.
    EXPECT_EQ(std::string(error.what()).rfind(target + ": ", 0), 0u) << error.what();
  }
  // Zero also means that the missing folder was not created.
  EXPECT_EQ(FilesInFolder(), 0u);
}

}  // namespace
