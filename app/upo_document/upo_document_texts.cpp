/*
 * Cuts a failure description after its last character worth keeping, so "a.b. " becomes "a.b" and
 * "..." becomes empty.
 */
#include "app/upo_document/upo_document_texts.h"

namespace app::upo_texts {

std::string FailureDescription(std::string_view description) {
  std::size_t end = description.find_last_not_of(" \t\r\n.");
  return std::string(end == std::string_view::npos ? std::string_view() : description.substr(0, end + 1));
}

}  // namespace app::upo_texts
