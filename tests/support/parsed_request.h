#pragma once
// A recorded raw request read apart: request line, header lines in order, body.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testgw {

struct ParsedRequest {
  std::string requestLine;
  std::vector<std::pair<std::string, std::string>> headers;  // in order, values without leading blanks
  std::string body;

  std::vector<std::string> HeaderNames() const;
  // The value of the first header named `name`, in any letter case.
  std::optional<std::string> Header(const std::string& name) const;
  // How many header lines are named `name`, in any letter case.
  std::size_t HeaderCount(const std::string& name) const;
};

// Splits raw request bytes (as the test gateway records them) at the first empty line; raises
// std::runtime_error when there is none.
ParsedRequest ParseRequest(const std::string& raw);

}  // namespace testgw
