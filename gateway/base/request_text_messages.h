#pragma once
// What the user reads when a request text is refused ("%s": the field, "%d": the position).

namespace gate::request_text_messages {

inline constexpr const char* kForbiddenCharacter = "Niedozwolony znak w polu %s na pozycji %d";
inline constexpr const char* kNotUtf8 = "Pole %s nie jest poprawnym tekstem UTF-8 (pozycja %d)";

}  // namespace gate::request_text_messages
