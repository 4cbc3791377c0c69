#pragma once
// A value as the receipt prints it: runs of blanks and line breaks made one blank (a printout has
// no use for the indentation), and no longer than a printout can carry. What lies beyond the limit
// is left out with a marker that says how many characters were left out, so that no text is lost
// without a word and a value of many megabytes neither fills hundreds of pages nor is held twice.

#include <cstddef>
#include <string>
#include <string_view>

namespace app::pdf {

// About fifteen pages of a label and value row, and far beyond any value a receipt holds.
inline constexpr std::size_t kMaxPrintedValueChars = 50000;

class PrintedValue {
 public:
  explicit PrintedValue(std::size_t limitChars = kMaxPrintedValueChars) : limitChars_(limitChars) {}

  // Adds a piece of the value (the text of one node); pieces are set apart by a blank.
  void Append(std::string_view text);
  // Starts a new line, when the value holds anything yet.
  void NewLine();
  bool Cut() const { return leftOutChars_ > 0; }
  // The value, with the marker at its end when it was cut.
  std::string Take();

 private:
  void Put(char c, bool startsChar);

  std::size_t limitChars_;
  std::string text_;
  std::size_t keptChars_ = 0;
  std::size_t leftOutChars_ = 0;
  bool keeping_ = true;  // whether the character being put is kept
  bool atLineStart_ = true;
};

}  // namespace app::pdf
