#pragma once
// What the user reads when a request text is refused ("%s": the field, "%d": the position).

#include <string_view>

namespace gate::request_text_messages {

inline constexpr std::string_view kForbiddenCharacter = "Niedozwolony znak w polu %s na pozycji %d";
inline constexpr std::string_view kNotUtf8 = "Pole %s nie jest poprawnym tekstem UTF-8 (pozycja %d)";

}  // namespace gate::request_text_messages
