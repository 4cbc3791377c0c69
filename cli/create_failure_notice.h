#pragma once
// upo-fetch's word for a typed proxy that cannot be made. The gateway client's own notice
// ("eGATE - Create\r" and the message) is meant for a message box; on a terminal its carriage
// return would let the message overwrite the words before it.

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace cli {

// "upo-fetch: REFID: " and the notice on one line: each run of line breaks inside it becomes one
// space, and a final one is dropped. No line break at the end.
std::string CreateFailureLine(std::string_view refId, std::string_view notice);

// While it lives, each such notice goes to `err` as its CreateFailureLine, followed by a line
// break; afterwards the gateway client's default notice is back.
class CreateFailureNotice {
 public:
  explicit CreateFailureNotice(std::ostream& err);
  ~CreateFailureNotice();
  CreateFailureNotice(const CreateFailureNotice&) = delete;
  CreateFailureNotice& operator=(const CreateFailureNotice&) = delete;

  // The reference number that the following notices name.
  void SetRefId(std::string refId) { refId_ = std::move(refId); }

 private:
  std::ostream& err_;
  std::string refId_;
};

}  // namespace cli
