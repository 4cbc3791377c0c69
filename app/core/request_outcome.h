#pragma once
// What one request command produced, as data: each front end shows it its own way (the window in
// its controls, upo-fetch as a report line or JSON).

#include <cstddef>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/base/retry_advice.h"

namespace app {

class UpoDocument;

// The status fields' text before any answer, and after an ask that got none.
inline constexpr std::string_view kUnknownStatus = "?";

struct RequestFailure {
  enum class Kind {
    kRequestNotMade,  // the request object could not be made (logged)
    kUrlRefused,      // the typed road's transport refused the endpoint (logged)
    kProxyNotMade,    // the typed proxy's object could not be made: `text` is the notice for the user
    kCallFailed,      // the typed road's call raised (logged)
    kNoResponse,      // the typed road's call gave nothing back (logged)
    kRaised,          // an error for the application's error display
  };
  Kind kind = Kind::kRaised;
  std::string text;
  // kRaised: the error display's text, the innermost message of a nested chain; none for the
  // silent abort.
  std::optional<std::string> displayText;
  // What was raised; null for kNoResponse.
  std::exception_ptr error;
  // The log lines written before it: a front end that shows it apart from the log knows its place.
  std::size_t logLinesBefore = 0;
};

struct RequestOutcome {
  // The status fields as the answer set them; "?", the ready state's, when no answer did.
  std::string status{kUnknownStatus};
  std::string statusOpis{kUnknownStatus};
  // The form's document, loaded with the received UPO; null when none came (the document then
  // holds what it held before).
  UpoDocument* upo = nullptr;
  // The memo's lines in order (each may hold line breaks of its own). The UPO's text takes the
  // memo's place when one came; the lines are the log all the same.
  std::vector<std::string> log;
  // The lines replace the memo's text rather than follow it: the generic road's way.
  bool logReplacesMemo = false;
  // The gateway's answer set the status fields (after the typed road's call, the window then puts
  // the arrow cursor back).
  bool answered = false;
  std::optional<RequestFailure> failure;
  // Whether asking again may bring another answer (the gateway still processing, or a failure on
  // the way), and not before when.
  gate::RetryAdvice retry;
  bool askAgain = false;
};

// A failure raised out of a command, as the application's error display takes it.
RequestFailure RaisedFailure(std::exception_ptr error, std::size_t logLinesBefore);

// Records the road's advice, and whether to ask again: the gateway is still processing the filing
// (its status says so) or the advice says another ask may fare better.
void SetRetryAdvice(RequestOutcome& outcome, gate::RetryAdvice advice);

// The memo's text when the command ended, lines joined by "\n" (CR LF and lone CR become "\n"),
// no line break after the last: the UPO's text when one came, the log otherwise.
std::string MemoText(const RequestOutcome& outcome);

// The log alone in the same form, whether or not a UPO then took the memo's place.
std::string LogText(const RequestOutcome& outcome);

// `lines` as the memo holds them: CR LF and lone CR become "\n", each line (an empty one too)
// followed by "\n".
std::string MemoLines(std::span<const std::string> lines);

// What the request commands report while they run, before their answer; the window shows these
// moments as they happen, the console reads the outcome alone.
class RequestProgress {
 public:
  virtual ~RequestProgress() = default;
  // One more line of the log, as it is written.
  virtual void Logged(const std::string& line) = 0;
  // The typed proxy cannot be made: `notice` is for the user at once, before the log goes on.
  virtual void ProxyNotMade(const std::string& notice) = 0;
};

// Reports nothing: for a caller that reads the outcome alone.
class NoProgress final : public RequestProgress {
 public:
  void Logged(const std::string&) override {}
  void ProxyNotMade(const std::string&) override {}
};

}  // namespace app
