#pragma once
// Reading the head of an HTTP answer: status lines, header values, and what the transport
// decides from the Content-Type.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/ascii.h"

namespace gate {

struct StatusLine {
  int code = 0;
  std::string reason;  // empty where the server sent none
};

// "HTTP/1.1 404 Not Found" -> {404, "Not Found"}; nullopt for a line that is no status line.
// `line` carries no line break.
std::optional<StatusLine> ParseStatusLine(std::string_view line);

// The value of header line `line` ("Name: value", no line break) when its name is `name` in
// any letter case, without surrounding blanks; nullopt otherwise.
std::optional<std::string> HeaderValue(std::string_view line, std::string_view name);

// The boundary of a multipart/related Content-Type (enclosing double quotes removed); empty for
// any other type.
std::string MultipartBoundaryOf(std::string_view contentType);

// True for the Content-Types that cannot carry a SOAP answer ("text/plain", "text/html" as the
// whole value, any letter case).
bool IsRefusedContentType(std::string_view contentType);

// Header names are compared with this; older callers name it from here.
using base::ascii::EqualsIgnoreCase;

}  // namespace gate
