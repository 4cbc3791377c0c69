/*
 * Runs external tools on a file and picks their standard output apart with searches and regular
 * expressions. A nonzero exit code gives an empty or zero result instead of an exception, so
 * callers tell that failure by the value. The tools are named by absolute path.
 */
#include "tests/support/pdf_text.h"

#include <regex>
#include <sstream>

#include "tests/support/process_runner.h"

namespace testgw {
namespace {

constexpr char kPdfToText[] = "/usr/bin/pdftotext";
constexpr char kPdfInfo[] = "/usr/bin/pdfinfo";
constexpr double kWordHeightPerPoint = 1.163;
constexpr char kSha256sum[] = "/usr/bin/sha256sum";
constexpr char kPageBreak = '\f';
constexpr std::size_t kSha256HexLength = 64;

std::string XmlText(std::string text) {
  // The ampersand comes last: decoded earlier, "&amp;lt;" would turn into "&lt;" and then wrongly
  // into "<".
  for (const auto& [entity, character] :
       {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""}, std::pair{"&apos;", "'"},
        std::pair{"&#39;", "'"}, std::pair{"&amp;", "&"}}) {
    // The search resumes after the character just put in, so it is not decoded twice.
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, std::string_view(entity).size(), character);
    }
  }
  return text;
}

}  // namespace

std::vector<std::string> PdfPageTexts(const std::string& pdfPath) {
  const testproc::ProcessResult run = testproc::Run(kPdfToText, {"-layout", "-enc", "UTF-8", pdfPath, "-"});
  std::vector<std::string> pages;
  if (run.exitCode != 0) return pages;
  // Every page ends with a form feed.
  std::size_t start = 0;
  for (std::size_t end = run.out.find(kPageBreak); end != std::string::npos;
       end = run.out.find(kPageBreak, start)) {
    // Text after the last form feed is not taken as a page: "a\fb\f" gives "a" and "b".
    pages.push_back(run.out.substr(start, end - start));
    start = end + 1;
  }
  return pages;
}

std::vector<PdfWord> PdfWords(const std::string& pdfPath) {
  const testproc::ProcessResult run = testproc::Run(kPdfToText, {"-bbox", "-enc", "UTF-8", pdfPath, "-"});
  std::vector<PdfWord> words;
  if (run.exitCode != 0) return words;
  // Static, so the pattern is compiled once. It expects a word and its attributes on one line, in
  // this order.
  static const std::regex kWord(
      R"re(<word xMin="[-0-9.]+" yMin="([-0-9.]+)" xMax="[-0-9.]+" yMax="([-0-9.]+)">(.*)</word>)re");
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, kWord)) {
      // A box from yMin 100 to yMax 111.63 is 11.63 high, which makes 10 points.
      words.push_back(
          PdfWord{XmlText(match[3]), (std::stod(match[2]) - std::stod(match[1])) / kWordHeightPerPoint});
    }
  }
  return words;
}

PdfPageSize FirstPageSize(const std::string& pdfPath) {
  const testproc::ProcessResult run = testproc::Run(kPdfInfo, {pdfPath});
  static const std::regex kSize(R"re(Page size:\s+([0-9.]+) x ([0-9.]+) pts)re");
  std::smatch match;
  if (run.exitCode != 0 || !std::regex_search(run.out, match, kSize)) return {};
  return PdfPageSize{std::stod(match[1]), std::stod(match[2])};
}

std::string Sha256sumOf(const std::string& path) {
  const testproc::ProcessResult run = testproc::Run(kSha256sum, {path});
  // The digest leads the line, before the file name; shorter output cannot hold one.
  if (run.exitCode != 0 || run.out.size() < kSha256HexLength) return {};
  return run.out.substr(0, kSha256HexLength);
}

std::string Words(const std::string& text) {
  std::string words;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == kPageBreak) {
      // A blank is only noted here and written before the next word, so leading and trailing ones
      // vanish: " a \n b " becomes "a b".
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
