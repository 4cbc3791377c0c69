#include "app/core/request_outcome.h"

#include "app/core/error_display.h"
#include "app/upo_document/upo_document.h"
#include "gateway/base/text_format.h"
#include "gateway/contract/gate_status.h"

namespace app {
namespace {

// One log line as memo lines each ending in "\n"; an empty line is still one (empty) line.
void AppendMemoLines(std::string_view line, std::string& memo) {
  memo += gate::LfLineBreaks(line);
  if (line.empty() || memo.back() != '\n') memo += '\n';
}

std::string WithoutFinalLineBreak(std::string memo) {
  if (!memo.empty()) memo.pop_back();
  return memo;
}

}  // namespace

RequestFailure RaisedFailure(std::exception_ptr error, std::size_t logLinesBefore) {
  RequestFailure failure;
  failure.kind = RequestFailure::Kind::kRaised;
  failure.displayText = ErrorDisplayText(error);
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    failure.text = caught.what();
  } catch (...) {
  }
  failure.error = std::move(error);
  failure.logLinesBefore = logLinesBefore;
  return failure;
}

void SetRetryAdvice(RequestOutcome& outcome, gate::RetryAdvice advice) {
  outcome.askAgain = gate::gate_status::IsStillProcessing(outcome.status) || advice.worthAskingAgain;
  outcome.retry = std::move(advice);
}

std::string MemoLines(std::span<const std::string> lines) {
  std::string memo;
  for (const std::string& line : lines) AppendMemoLines(line, memo);
  return memo;
}

std::string LogText(const RequestOutcome& outcome) { return WithoutFinalLineBreak(MemoLines(outcome.log)); }

std::string MemoText(const RequestOutcome& outcome) {
  if (!outcome.upo) return LogText(outcome);
  // One pass over the document's text, which may run to many megabytes; a final break adds no line.
  std::string memo = gate::LfLineBreaks(outcome.upo->XML());
  if (!memo.empty() && memo.back() == '\n') memo.pop_back();
  return memo;
}

}  // namespace app
