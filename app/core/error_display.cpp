/*
 * Turns an escaped exception into the text of the error box, and a program path into a window
 * title.
 */
#include "app/core/error_display.h"

#include <cctype>

#include "gateway/base/errors.h"

namespace app {
namespace {

constexpr unsigned char kFullStop = '.';
constexpr std::string_view kUnknownErrorText = "Unknown error";

// The message of the innermost error of a nested chain; nothing when the error has no inner one.
std::optional<std::string> InnermostMessage(const std::exception& error) {
  try {
    // Does nothing when no error is nested, so control reaches the final return. For A holding B
    // holding C, the recursion yields C's message.
    std::rethrow_if_nested(error);
  } catch (const std::exception& inner) {
    std::optional<std::string> deeper = InnermostMessage(inner);
    return deeper ? deeper : std::optional<std::string>(inner.what());
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ErrorDisplayText(std::exception_ptr error) {
  std::string text;
  try {
    // The pointer must hold an error: rethrowing a null one is undefined.
    std::rethrow_exception(error);
  } catch (const gate::EAbort&) {
    return std::nullopt;
  } catch (const std::exception& caught) {
    text = caught.what();
    if (std::optional<std::string> inner = InnermostMessage(caught); inner && !inner->empty()) {
      text = std::move(*inner);
    }
  } catch (...) {
    text = kUnknownErrorText;
  }
  // Compared as unsigned, so the last byte of a non-ASCII UTF-8 letter also counts as above the
  // full stop. "Failed" becomes "Failed.", while "Failed!" stays.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > kFullStop) text += '.';
  return text;
}

std::string ApplicationTitle(std::string_view programPath) {
  std::size_t slash = programPath.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  std::string title(name);
  // Starting at 1 keeps the first character's case and skips an empty title.
  for (std::size_t i = 1; i < title.size(); ++i) {
    title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
  }
  return title;
}

}  // namespace app
