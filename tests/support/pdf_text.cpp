#include "tests/support/pdf_text.h"

#include "tests/support/process_runner.h"

namespace testgw {
namespace {

constexpr char kPdfToText[] = "/usr/bin/pdftotext";
constexpr char kSha256sum[] = "/usr/bin/sha256sum";
constexpr char kPageBreak = '\f';
constexpr std::size_t kSha256HexLength = 64;

}  // namespace

std::vector<std::string> PdfPageTexts(const std::string& pdfPath) {
  const testproc::ProcessResult run = testproc::Run(kPdfToText, {"-layout", "-enc", "UTF-8", pdfPath, "-"});
  std::vector<std::string> pages;
  if (run.exitCode != 0) return pages;
  // Every page ends with a form feed.
  std::size_t start = 0;
  for (std::size_t end = run.out.find(kPageBreak); end != std::string::npos;
       end = run.out.find(kPageBreak, start)) {
    pages.push_back(run.out.substr(start, end - start));
    start = end + 1;
  }
  return pages;
}

std::string Sha256sumOf(const std::string& path) {
  const testproc::ProcessResult run = testproc::Run(kSha256sum, {path});
  if (run.exitCode != 0 || run.out.size() < kSha256HexLength) return {};
  return run.out.substr(0, kSha256HexLength);
}

std::string Words(const std::string& text) {
  std::string words;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == kPageBreak) {
      blank = !words.empty();
      continue;
    }
    if (blank) words += ' ';
    blank = false;
    words += c;
  }
  return words;
}

}  // namespace testgw
