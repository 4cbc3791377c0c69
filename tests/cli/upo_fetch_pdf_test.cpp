// upo-fetch's printable receipts, run as a process: of a saved file offline, and of fetched UPOs.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/pdf_text.h"
#include "tests/support/process_runner.h"
#include "tests/support/sample_upo.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_gateway.h"

namespace {

namespace fs = std::filesystem;
using testgw::Reaction;

constexpr char kTitle[] = "Urzędowe Poświadczenie Odbioru Dokumentu Elektronicznego";

// Run passes the arguments as they are, for work on saved files. Fetch adds the gateway's address
// and trust file in front. Tests of saved files can then check that the gateway saw no connection.
class UpoFetchPdfTest : public testing::Test {
 protected:
  testproc::ProcessResult Run(const std::vector<std::string>& args) {
    return testproc::Run(UPO_FETCH_PATH, args);
  }
  testproc::ProcessResult Fetch(std::vector<std::string> args) {
    args.insert(args.begin(), {"--url", gateway.Url(), "--cafile", testgw::TestPki::Get().rootCaFile});
    return Run(args);
  }
  // The words of all pages, and whether every page carries `hash` and its "Strona N z M".
  std::string PdfWords(const std::string& pdf, const std::string& hash) {
    // With no pages the loop checks nothing and the result is empty, so callers also look for
    // words they expect. An empty hash matches any page that has the label, for callers that have
    // no saved XML to compare with.
    const std::vector<std::string> pages = testgw::PdfPageTexts(pdf);
    std::string words;
    for (std::size_t page = 0; page < pages.size(); ++page) {
      const std::string text = testgw::Words(pages[page]);
      // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
      // function that returns one.
      EXPECT_NE(text.find("SHA-256 pliku UPO: " + hash), std::string::npos) << "page " << page + 1;
      EXPECT_NE(text.find("Strona " + std::to_string(page + 1) + " z " + std::to_string(pages.size())),
                std::string::npos);
      // The space keeps the last word of a page from joining the first of the next.
      words += text + ' ';
    }
    return words;
  }
  // Counts the entries directly in the folder, so leftovers under any name show up in the number.
  static std::size_t FilesIn(const fs::path& where) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(where), fs::directory_iterator()));
  }

  testgw::TempFolder folder{"upo-fetch-pdf"};
  testgw::TestGateway gateway;
};

// The printout matches the file as it lies on disk, CR LF line breaks included, not a
// re-serialisation of it.
TEST_F(UpoFetchPdfTest, PdfFromRendersTheFileWithTheHashOfItsBytesAsRead) {
  const std::string upo = folder / "UPO.xml";
  // XML parsers turn CR LF into LF, so a hash taken after parsing and writing the document again
  // would differ from that of the file.
  testgw::WriteFileBytes(upo, testgw::SampleUpo(testgw::UpoShape{0, "\r\n"}));
  const auto run = Run({"--pdf-from", upo, "--pdf", folder / "UPO.pdf"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_TRUE(run.err.empty());
  const std::string words = PdfWords(folder / "UPO.pdf", testgw::Sha256sumOf(upo));
  // The title must be the very first text, hence position 0 and not just a match somewhere.
  EXPECT_EQ(words.find(kTitle), 0u) << words;
  EXPECT_NE(words.find("Nazwa pliku zeznanie_roczne_łódź_żółw.xml"), std::string::npos) << words;
  EXPECT_EQ(gateway.Connections(), 0);
}

// A saved file the PDF cannot be made from, with the start of the message it leads to.
struct UnreadableUpo {
  const char* name;
  const char* content;  // nothing: the file is not there
  const char* error;
};
void PrintTo(const UnreadableUpo& entry, std::ostream* out) { *out << entry.name; }

class UpoFetchPdfFromUnreadable : public UpoFetchPdfTest,
                                  public testing::WithParamInterface<UnreadableUpo> {};

TEST_P(UpoFetchPdfFromUnreadable, FailsWithItsReasonAndLeavesNoPdf) {
  const std::string upo = folder / "UPO.xml";
  if (GetParam().content != nullptr) testgw::WriteFileBytes(upo, GetParam().content);
  const auto run = Run({"--pdf-from", upo, "--pdf", folder / "UPO.pdf"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.rfind(std::string("upo-fetch: ") + GetParam().error, 0), 0u) << run.err;
  EXPECT_FALSE(fs::exists(folder / "UPO.pdf"));
  // Only the input may be in the folder, or nothing when it was missing. This catches a
  // half-written PDF under a temporary name too.
  EXPECT_EQ(FilesIn(folder.Path()), GetParam().content != nullptr ? 1u : 0u);
}

// The rows fail at successive stages: reading the file, parsing its XML, and finding a receipt in
// a well-formed document.
INSTANTIATE_TEST_SUITE_P(Files, UpoFetchPdfFromUnreadable,
                         testing::Values(UnreadableUpo{"Missing", nullptr, "cannot read "},
                                         UnreadableUpo{"NotWellFormed", "<Potwierdzenie><NIP>1",
                                                       "the UPO cannot be read: "},
                                         UnreadableUpo{"NoReceipt", "<faktura/>", "the file holds no UPO"}),
                         [](const auto& entry) { return std::string(entry.param.name); });

TEST_F(UpoFetchPdfTest, PdfOfAFetchedUpoCarriesTheHashOfTheSavedFile) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  const std::string xml = folder / "u.xml";
  const std::string pdf = folder / "u.pdf";
  const auto run = Fetch({"--out", xml, "--pdf", pdf, "REF-1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The line for people is separated by tabs: reference number, status, status text, then the path
  // of the XML and that of the PDF.
  EXPECT_EQ(run.out, "REF-1\t200\tOK\t" + xml + "\t" + pdf + "\n");
  // The hash is computed from the XML the run saved, so the printout and the saved file must agree
  // byte for byte.
  const std::string words = PdfWords(pdf, testgw::Sha256sumOf(xml));
  // The ampersand and angle brackets must be printed as characters, not as the entities that stand
  // for them in XML.
  EXPECT_NE(words.find("Podmiot Zażółć Gęślą Jaźń & Syn <sp. j.>"), std::string::npos) << words;
}

TEST_F(UpoFetchPdfTest, PdfDirNamesLikeOutDirAndAFailedPdfFailsTheRun) {
  // Three answers for three numbers: A_1 is asked too, and fails only when its PDF is to be
  // written.
  for (int answer = 0; answer < 3; ++answer) {
    gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  }
  const fs::path out = folder.Path() / "pdf";
  // "A/1" and "A_1" share a file name; the later must not replace the earlier.
  const auto run = Fetch({"--json", "--pdf-dir", out.string(), "Zażółć", "A/1", "A_1"});
  EXPECT_EQ(run.exitCode, 1);
  std::vector<nlohmann::json> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 3u);
  // Each of the four Polish letters becomes one underscore, though each takes two bytes in UTF-8.
  EXPECT_EQ(lines[0]["pdf"], (out / "Za____.pdf").string());
  EXPECT_EQ(lines[1]["pdf"], (out / "A_1.pdf").string());
  EXPECT_TRUE(lines[2]["pdf"].is_null());
  // The run was given no place for the XML, so this is null whatever becomes of the PDF.
  EXPECT_TRUE(lines[2]["saved"].is_null());
  EXPECT_NE(run.err.find("upo-fetch: A_1: cannot write the PDF: "), std::string::npos) << run.err;
  // Two PDFs for three numbers, with no trace of the third attempt.
  EXPECT_EQ(FilesIn(out), 2u);
  EXPECT_NE(PdfWords((out / "A_1.pdf").string(), "").find(kTitle), std::string::npos);
}

// A value too long to print is cut on paper, which is no failure but is said: on standard error
// for people, as "pdfTruncated" in JSON (and only there where it happened).
TEST_F(UpoFetchPdfTest, ValueTooLongToPrintIsCutAndSaidSo) {
  // One unbroken run of 60000 digits, in a UPO with nothing else in it.
  const std::string longUpo = "<Potwierdzenie><Uwagi>" + std::string(60000, '7') + "</Uwagi></Potwierdzenie>";
  const std::string saved = folder / "long.xml";
  testgw::WriteFileBytes(saved, longUpo);
  const auto offline = Run({"--pdf-from", saved, "--pdf", folder / "offline.pdf"});
  EXPECT_EQ(offline.exitCode, 0) << offline.err;
  // The whole of standard error is compared, so the notice must be the only message. It names the
  // file here, and the reference number when the UPO was fetched.
  EXPECT_EQ(offline.err, "upo-fetch: " + saved +
                             ": the PDF cuts 1 value too long to print (each cut says how many characters it "
                             "leaves out)\n");

  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(longUpo, 200, "OK")));
  const auto forPeople = Fetch({"--pdf", folder / "people.pdf", "LONG"});
  EXPECT_EQ(forPeople.exitCode, 0) << forPeople.err;
  // The result line is the same as without a cut; the notice goes to standard error and leaves
  // this output fit for parsing.
  EXPECT_EQ(forPeople.out, "LONG\t200\tOK\t" + (folder / "people.pdf") + "\n");
  EXPECT_NE(forPeople.err.find("upo-fetch: LONG: the PDF cuts 1 value too long to print"), std::string::npos)
      << forPeople.err;

  // The long UPO comes first and the ordinary one second, matching the order of LONG and SHORT
  // below.
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(longUpo, 200, "OK")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  const auto forScripts = Fetch({"--json", "--pdf-dir", folder / "json", "LONG", "SHORT"});
  EXPECT_EQ(forScripts.exitCode, 0) << forScripts.err;
  // With --json the cut is told in the JSON line, so standard error stays empty.
  EXPECT_TRUE(forScripts.err.empty()) << forScripts.err;
  std::istringstream in(forScripts.out);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // The default of false makes a missing key fail the comparison instead of throwing.
  EXPECT_EQ(nlohmann::json::parse(line).value("pdfTruncated", false), true) << line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_FALSE(nlohmann::json::parse(line).contains("pdfTruncated")) << line;
}

}  // namespace
