#pragma once
// A UPO shaped like the ones the gateway issues, for every test and benchmark that needs one.

#include <cstddef>
#include <string>
#include <string_view>

namespace testgw {

struct UpoShape {
  std::size_t padTo = 0;  // pads the receipt with items to about this many bytes
  std::string_view lineBreak = "\n";
};

// An XML signature whose signed object holds the receipt, indented with whitespace between its
// elements, with Polish letters in UTF-8, escaped markup characters in a text, a text of blanks
// alone, and an attribute value in single quotes. Lines end in `shape.lineBreak`, the last one too.
std::string SampleUpo(const UpoShape& shape);
std::string SampleUpo(std::size_t padTo = 0);

// A collective UPO as the gateway issues it for a batch: `Potwierdzenie` at the root with one
// `Dokument` entry a filing (five forms in turn, Polish letters in the office names), the
// taxpayer's authentication data, a time stamp and an enveloped signature. Entries are added until
// the text reaches about `padTo` bytes, at least `minEntries` of them; about 667 bytes each, so
// 20 MiB hold about 31400.
struct CollectiveUpoText {
  std::string text;
  std::size_t entries = 0;
};
CollectiveUpoText CollectiveUpo(std::size_t padTo, std::size_t minEntries = 1);

// Pieces of the sample, for the tests that look for them.
inline constexpr std::string_view kSampleUpoBlankRemarks = "<pos:Uwagi>  \t  </pos:Uwagi>";
inline constexpr std::string_view kSampleUpoEscapedText = "Zażółć Gęślą Jaźń &amp; Syn &lt;sp. j.&gt;";
inline constexpr std::string_view kSampleUpoSingleQuoted = "Id='Dokument-0a1b2c3d'";
// The NumerReferencyjny of the sample's receipt: the number to ask for to get it.
inline constexpr std::string_view kSampleUpoReferenceNumber = "0f3a9c5e7d2b4a6c8e1f0a2b3c4d5e6f";

}  // namespace testgw
