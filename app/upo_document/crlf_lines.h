#pragma once
// The document's line list in its joined form: the text split into lines at CR LF, a lone CR and
// a lone LF, each line followed by CR LF. Built in one pass, without a string per line.

#include <string>
#include <string_view>

namespace app {

// Appends pieces of a text to `out` with every line break written as CR LF. A CR LF pair may be
// split between two pieces.
class CrLfLineWriter {
 public:
  explicit CrLfLineWriter(std::string& out) : out_(out) {}
  void Append(std::string_view piece);
  // Ends the last line when the text did not end with a line break.
  void Finish();

 private:
  std::string& out_;
  bool afterCr_ = false;   // the last character appended was a CR
  bool lineOpen_ = false;  // characters since the last line break
};

// The same as gate::JoinLines(gate::SplitLines(text), "\r\n").
std::string JoinedCrLfLines(std::string_view text);

}  // namespace app
