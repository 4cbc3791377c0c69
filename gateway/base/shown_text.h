#pragma once
// Text from a document, a certificate or the gateway, made safe for a line that people or scripts
// read: it stays on its line, passes no terminal escape sequence, and a long piece is cut.

#include <cstddef>
#include <string>
#include <string_view>

namespace gate {

// The most characters of a document's text that a message quotes (an Id, a URI, a time).
inline constexpr std::size_t kQuotedTextCharacters = 100;
// The most characters of one text from outside that a line shows (a signer, a reason, a status
// description).
inline constexpr std::size_t kShownTextCharacters = 400;

// `text` cut after `maxCharacters` characters, "…" marking the cut; unchanged when not longer. A
// byte that is no UTF-8 counts as one character, so the cut never splits one.
std::string CutText(std::string_view text, std::size_t maxCharacters = kQuotedTextCharacters);

// `text` with every control character written out visibly: tab, line feed and carriage return as
// \t, \n and \r; the other C0 controls and DEL as \xNN (ESC is \x1b); the C1 controls and the
// line and paragraph separators as \uNNNN (\u0085, \u2028, \u2029); a byte that is no UTF-8 as
// \xNN. Every other character is kept as it is, a backslash too.
std::string EscapedControls(std::string_view text);

// `text` as a line shows it: cut to `maxCharacters`, then its control characters escaped.
std::string ShownText(std::string_view text, std::size_t maxCharacters = kShownTextCharacters);

}  // namespace gate
