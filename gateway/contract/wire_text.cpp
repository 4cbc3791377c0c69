/*
 * Converts 32-bit integers and byte sequences to message text and back. Each reader checks the
 * whole text and throws EConvertError instead of returning a partial result. The Base64 reader
 * looks characters up in a table built at compile time from the same alphabet the encoder indexes,
 * so the two directions cannot drift apart.
 */
#include "gateway/contract/wire_text.h"

#include <array>
#include <charconv>
#include <limits>

#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"
#include "gateway/contract/contract_messages.h"

namespace gate {
namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The three markers are negative so that code >= 0 alone identifies a real six-bit value.
constexpr int kNotBase64 = -1;
constexpr int kBase64Pad = -2;
constexpr int kBase64Blank = -3;
constexpr std::uint64_t kInt32MagnitudePositive = std::numeric_limits<std::int32_t>::max();
// Two's complement reaches one further below zero: 2147483648 is allowed only after a minus sign.
constexpr std::uint64_t kInt32MagnitudeNegative = kInt32MagnitudePositive + 1;

// With 256 entries, an index cast to unsigned char is in range for whatever byte arrives.
constexpr std::array<int, 256> MakeBase64Decoding() {
  std::array<int, 256> table{};
  for (auto& entry : table) entry = kNotBase64;
  for (std::size_t i = 0; i < kBase64Alphabet.size(); ++i) {
    table[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<int>(i);
  }
  table['='] = kBase64Pad;
  for (unsigned char blank : {' ', '\t', '\r', '\n'}) table[blank] = kBase64Blank;
  return table;
}
constexpr std::array<int, 256> kBase64Decoding = MakeBase64Decoding();

[[noreturn]] void RaiseInvalidBase64(std::size_t position) {
  throw EConvertError(FormatMessage(contract_messages::kInvalidBase64, {std::to_string(position)}));
}

}  // namespace

std::string IntToWire(std::int32_t value) { return std::to_string(value); }

std::int32_t IntFromWire(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // from_chars into an unsigned type takes no sign of its own, so only one sign gets through.
  std::uint32_t magnitude = 0;
  bool valid = !digits.empty();
  if (valid) {
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // The end check rejects trailing characters: "12x" parses as 12 but stops before the x.
    valid = error == std::errc() && end == digits.data() + digits.size();
  }
  const std::uint64_t limit = negative ? kInt32MagnitudeNegative : kInt32MagnitudePositive;
  if (!valid || magnitude > limit) {
    throw EConvertError(FormatMessage(contract_messages::kInvalidInteger, {std::string(text)}));
  }
  // Negated in 64 bits, because the magnitude of -2147483648 does not fit a positive int32.
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude) : magnitude);
}

std::string Base64Encode(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kBase64Alphabet[(group >> 18) & 63];
    out += kBase64Alphabet[(group >> 12) & 63];
    out += kBase64Alphabet[(group >> 6) & 63];
    out += kBase64Alphabet[group & 63];
  }
  // One byte left over: its 8 bits fill two characters, the second padded with zero bits, so the
  // byte 77 becomes "TQ==".
  if (i + 1 == bytes.size()) {
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    out += kBase64Alphabet[(group >> 18) & 63];
    out += kBase64Alphabet[(group >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    out += kBase64Alphabet[(group >> 18) & 63];
    out += kBase64Alphabet[(group >> 12) & 63];
    out += kBase64Alphabet[(group >> 6) & 63];
    out += '=';
  }
  return out;
}

// Collects six bits per character in group and emits three bytes at every fourth. Padding is
// counted but adds no bits, and a final group may also come without any padding.
std::vector<std::uint8_t> Base64Decode(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  int sextets = 0;
  int pads = 0;
  for (std::size_t position = 0; position < text.size(); ++position) {
    int code = kBase64Decoding[static_cast<unsigned char>(text[position])];
    if (code == kBase64Blank) continue;
    if (code == kNotBase64 || (code >= 0 && pads > 0)) RaiseInvalidBase64(position);
    if (code == kBase64Pad) {
      // Padding completes a group of two or three characters, and nothing but padding follows.
      if (sextets + pads < 2) RaiseInvalidBase64(position);
      ++pads;
      if (sextets + pads > 4) RaiseInvalidBase64(position);
      continue;
    }
    group = (group << 6) | static_cast<std::uint32_t>(code);
    if (++sextets == 4) {
      bytes.push_back(static_cast<std::uint8_t>(group >> 16));
      bytes.push_back(static_cast<std::uint8_t>(group >> 8));
      bytes.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      sextets = 0;
    }
  }
  // Padding, once begun, must fill the group: "TQ=" is rejected, while "TQ==" and "TQ" both
  // decode.
  if (pads > 0 && sextets + pads != 4) RaiseInvalidBase64(text.size());
  // A single character carries six bits, too few for a byte.
  if (sextets == 1) RaiseInvalidBase64(text.size());
  if (sextets == 2) {
    // Two characters hold 12 bits, of which the low 4 are filler: "TQ" gives 1232, and 1232 >> 4
    // is 77.
    bytes.push_back(static_cast<std::uint8_t>(group >> 4));
  } else if (sextets == 3) {
    // Three characters hold 18 bits: two bytes and 2 bits of filler.
    bytes.push_back(static_cast<std::uint8_t>(group >> 10));
    bytes.push_back(static_cast<std::uint8_t>(group >> 2));
  }
  return bytes;
}

}  // namespace gate
