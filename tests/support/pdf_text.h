#pragma once
// What a PDF shows, read back with poppler's command-line tools (poppler-utils).

#include <string>
#include <vector>

namespace testgw {

// The text of every page, in order, as pdftotext extracts it keeping the layout (a label and its
// value on one line); empty when it cannot be read.
std::vector<std::string> PdfPageTexts(const std::string& pdfPath);

// A word on a page as poppler finds it, and the size of its type: poppler makes a word's box as
// high as its font's ascent and descent, which for the DejaVu fonts the receipts use come to
// 1.163 times the size (0.928 and 0.235 of it).
struct PdfWord {
  std::string text;
  double points = 0;
};

// Every word of every page, as pdftotext -bbox gives them; empty when the PDF cannot be read.
std::vector<PdfWord> PdfWords(const std::string& pdfPath);

// The width and height of the first page in points, as pdfinfo gives them; zero when unreadable.
struct PdfPageSize {
  double width = 0;
  double height = 0;
};
PdfPageSize FirstPageSize(const std::string& pdfPath);

// The SHA-256 of the file as sha256sum prints it (64 lower-case hex digits); empty on failure.
std::string Sha256sumOf(const std::string& path);

// `text` with every run of blanks and line breaks made one blank, as a reader sees the words.
std::string Words(const std::string& text);

}  // namespace testgw
