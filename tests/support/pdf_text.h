#pragma once
// What a PDF shows, read back with poppler's command-line tools (poppler-utils).

#include <string>
#include <vector>

namespace testgw {

// The text of every page, in order, as pdftotext extracts it keeping the layout (a label and its
// value on one line); empty when it cannot be read.
std::vector<std::string> PdfPageTexts(const std::string& pdfPath);

// The SHA-256 of the file as sha256sum prints it (64 lower-case hex digits); empty on failure.
std::string Sha256sumOf(const std::string& path);

// `text` with every run of blanks and line breaks made one blank, as a reader sees the words.
std::string Words(const std::string& text);

}  // namespace testgw
