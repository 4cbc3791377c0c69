#pragma once
// How upo-fetch reports each reference number: JSON lines for scripts, or text for people.

#include <iosfwd>
#include <span>
#include <string>

#include "cli/fetch_session.h"

namespace cli {

// Each of a command's log `lines` as the memo holds it, on a line of `out` of its own with its
// control characters escaped: the log quotes the gateway's texts, and on a terminal none may start
// a line or pass an escape sequence.
void EchoLogLines(std::span<const std::string> lines, std::ostream& out);

// One JSON object on one line (no line break), written straight to `out`: every key present, but
// "refIdMatches" (false) only when the UPO's receipt names another reference number than the one
// asked for, and "pdfTruncated" (true) only when the PDF cut values too long to print.
void WriteJsonLine(const FetchResult& result, std::ostream& out);

// A line of data for people on `out` ("REFID<TAB>STATUS<TAB>DESCRIPTION[<TAB>SAVED PATH][<TAB>PDF]"), and
// what went wrong or was cut from the PDF on `err`. Every text from outside is shown with its
// control characters escaped (gate::EscapedControls), so that each stays on its line; the status
// and its description are also cut to a length.
void ReportForPeople(const FetchResult& result, bool logAlreadyShown, std::ostream& out, std::ostream& err);

// "upo-fetch: REFID: cannot save the UPO: WHY" on `err` when the UPO could not be saved, and
// "upo-fetch: REFID: cannot write the PDF: WHY" when its PDF could not be written; the JSON line has
// no key for either.
void ReportSaveError(const FetchResult& result, std::ostream& err);

// "upo-fetch: REFID: the UPO is for another reference number: OTHER" on `err` when the received
// UPO's receipt names OTHER instead of the number asked for.
void ReportOtherReferenceNumber(const FetchResult& result, std::ostream& err);

}  // namespace cli
