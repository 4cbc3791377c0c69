#pragma once
// printf-style "%s"/"%d" filling for the fixed message formats, kept free of locale and
// of the C vararg functions.

#include <string>
#include <string_view>
#include <vector>

namespace gate {

// Replaces each "%s" or "%d" of `format` in turn with the next argument.
std::string FormatMessage(std::string_view format, const std::vector<std::string>& args);

// Splits a text into lines at CR LF, a lone CR and a lone LF. A final line break adds no empty
// line; an empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text);

// `text` with every CR LF pair, and then every remaining CR, replaced by one LF.
std::string LfLineBreaks(std::string_view text);

// The lines joined, each followed by `terminator`.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view terminator);

}  // namespace gate
