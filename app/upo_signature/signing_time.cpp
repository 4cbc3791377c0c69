/*
 * Finds the time a signature claims to have been made and turns it into seconds since the epoch.
 * The search goes down from the signature to its SignedProperties, passes over those no reference
 * covers, and hands the trimmed text of the first time it meets to the parser. The parser moves
 * one position through the text, which its helpers advance only when they succeed. A missing time
 * gives none, while an unreadable one raises SignatureFault.
 */
#include "app/upo_signature/signing_time.h"

#include <charconv>
#include <string>
#include <vector>

#include "app/upo_signature/dsig_names.h"
#include "app/upo_signature/signature_fault.h"
#include "app/upo_signature/signature_texts.h"
#include "foundation/ascii.h"
#include "foundation/xml/xml_ptr.h"
#include "gateway/base/shown_text.h"
#include "gateway/base/text_format.h"

namespace app {
namespace {

constexpr std::string_view kObject = "Object";
constexpr std::string_view kQualifyingProperties = "QualifyingProperties";
constexpr std::string_view kSignedProperties = "SignedProperties";
constexpr std::string_view kSignedSignatureProperties = "SignedSignatureProperties";
constexpr std::string_view kSigningTime = "SigningTime";
constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;
constexpr int kFirstYear = 1900;  // std::tm counts years from it
constexpr std::size_t kYearDigits = 4;
constexpr std::size_t kFieldDigits = 2;
constexpr std::string_view kWhitespace = " \t\r\n";

// Reads exactly `digits` digits at `at` and moves past them.
bool ReadNumber(std::string_view text, std::size_t& at, std::size_t digits, int& value) {
  // Checked before any pointer is formed, since from_chars is given raw pointers into the text.
  if (at + digits > text.size()) return false;
  const char* first = text.data() + at;
  const auto [end, error] = std::from_chars(first, first + digits, value);
  // from_chars stops at the first character that does not fit, so "1:" read as a two-digit field
  // ends one character early and is refused.
  if (error != std::errc() || end != first + digits) return false;
  at += digits;
  return true;
}

bool Expect(std::string_view text, std::size_t& at, char wanted) {
  if (at >= text.size() || text[at] != wanted) return false;
  ++at;
  return true;
}

// ds:Object / xades:QualifyingProperties / xades:SignedProperties of `signature`: the places
// XAdES gives them, and no others.
std::vector<const xmlNode*> SignedPropertiesOf(const xmlNode& signature) {
  std::vector<const xmlNode*> found;
  for (const xmlNode* object : DsigChildren(signature, kObject)) {
    for (const xmlNode* qualifying : XadesChildren(*object, kQualifyingProperties)) {
      for (const xmlNode* signedProperties : XadesChildren(*qualifying, kSignedProperties)) {
        found.push_back(signedProperties);
      }
    }
  }
  return found;
}

// SignedSignatureProperties / SigningTime of `signedProperties`; null when there is none.
const xmlNode* SigningTimeIn(const xmlNode& signedProperties) {
  for (const xmlNode* properties : XadesChildren(signedProperties, kSignedSignatureProperties)) {
    const std::vector<const xmlNode*> times = XadesChildren(*properties, kSigningTime);
    // The first time found decides; further ones beside it are not looked at.
    if (!times.empty()) return times.front();
  }
  return nullptr;
}

}  // namespace

std::optional<std::time_t> ParseDateTime(std::string_view text) {
  std::tm parts{};
  std::size_t at = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadNumber(text, at, kYearDigits, year) || !Expect(text, at, '-') ||
      !ReadNumber(text, at, kFieldDigits, month) || !Expect(text, at, '-') ||
      !ReadNumber(text, at, kFieldDigits, day) || !Expect(text, at, 'T') ||
      !ReadNumber(text, at, kFieldDigits, hour) || !Expect(text, at, ':') ||
      !ReadNumber(text, at, kFieldDigits, minute) || !Expect(text, at, ':') ||
      !ReadNumber(text, at, kFieldDigits, second)) {
    return std::nullopt;
  }
  // A fraction is passed over without changing the result, which has whole seconds: ".123" is
  // skipped, but a point with no digit after it is refused.
  if (at < text.size() && text[at] == '.') {
    ++at;
    const std::size_t fractionStart = at;
    while (at < text.size() && base::ascii::IsDigit(text[at])) ++at;
    if (at == fractionStart) return std::nullopt;
  }
  long offsetSeconds = 0;
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at] == '-' ? -1 : 1;
    ++at;
    int offsetHours = 0, offsetMinutes = 0;
    if (!ReadNumber(text, at, kFieldDigits, offsetHours) || !Expect(text, at, ':') ||
        !ReadNumber(text, at, kFieldDigits, offsetMinutes)) {
      return std::nullopt;
    }
    // "+01:00" gives 3600 and "-05:30" gives -(5 * 60 + 30) * 60 = -19800.
    offsetSeconds = sign * (offsetHours * kMinutesPerHour + offsetMinutes) * kSecondsPerMinute;
  }
  // Whatever is left after the zone makes the whole text unreadable, so callers trim whitespace
  // first.
  if (at != text.size()) return std::nullopt;
  constexpr int kMonths = 12, kDays = 31, kHours = 23, kMinutes = 59, kSeconds = 60;  // 60: a leap second
  if (month < 1 || month > kMonths || day < 1 || day > kDays || hour > kHours || minute > kMinutes ||
      second > kSeconds) {
    return std::nullopt;
  }
  // std::tm counts months from 0 as well, so 2024-03 is stored as year 124 and month 2.
  parts.tm_year = year - kFirstYear;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // timegm takes the fields as UTC, whatever the machine's own zone, and carries a second of 60
  // into the next minute.
  const std::time_t local = timegm(&parts);
  if (local == static_cast<std::time_t>(-1)) return std::nullopt;
  // A zone ahead of UTC reaches the same clock reading earlier, hence the subtraction:
  // 2024-03-15T10:42:07+01:00 is 1710499327 - 3600 = 1710495727, which is 09:42:07 UTC.
  return local - offsetSeconds;
}

std::optional<std::time_t> SignedSigningTime(const xmlNode& signature, const SignedReferences& references) {
  for (const xmlNode* signedProperties : SignedPropertiesOf(signature)) {
    if (!references.Cover(*signedProperties)) continue;
    const xmlNode* element = SigningTimeIn(*signedProperties);
    // Covered properties without a time do not end the search; a later SignedProperties may still
    // have one.
    if (element == nullptr) continue;
    base::xml::XmlCharPtr content(xmlNodeGetContent(element));
    // No content becomes an empty text, which the parser refuses, so an empty SigningTime raises
    // the fault below instead of counting as absent.
    const std::string text = content ? base::xml::Chars(content.get()) : "";
    const std::string_view trimmed = base::ascii::Trim(text, kWhitespace);
    if (auto time = ParseDateTime(trimmed)) return time;
    throw SignatureFault(
        gate::FormatMessage(signature_texts::kUnreadableSigningTime, {gate::CutText(trimmed)}));
  }
  return std::nullopt;
}

}  // namespace app
