#include "cli/json_text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <ostream>
#include <string>

#include "foundation/utf8.h"

namespace cli {
namespace {

constexpr unsigned char kFirstPlainCharacter = 0x20;
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr unsigned kNibbleBits = 4;
constexpr unsigned kNibbleMask = 0xF;
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::size_t kLongestEscape = 6;  // "\u00XX"
constexpr std::size_t kByteValues = 256;

// What each byte is written as inside a JSON string: the two-character escapes JSON names, other
// control characters as "\u00XX", and every other byte as itself (an empty entry).
class JsonEscapes {
 public:
  JsonEscapes() {
    for (unsigned code = 0; code < kFirstPlainCharacter; ++code) {
      spelled_[code] = {'\\', 'u', '0', '0', kHexDigits[code >> kNibbleBits], kHexDigits[code & kNibbleMask]};
      escapes_[code] = std::string_view(spelled_[code].data(), spelled_[code].size());
    }
    for (const auto& [c, escape] : {std::pair<char, std::string_view>{'\b', "\\b"},
                                    {'\t', "\\t"},
                                    {'\n', "\\n"},
                                    {'\f', "\\f"},
                                    {'\r', "\\r"},
                                    {'"', "\\\""},
                                    {'\\', "\\\\"}}) {
      escapes_[static_cast<unsigned char>(c)] = escape;
    }
  }
  std::string_view Of(char c) const { return escapes_[static_cast<unsigned char>(c)]; }

 private:
  std::array<std::array<char, kLongestEscape>, kFirstPlainCharacter> spelled_{};
  std::array<std::string_view, kByteValues> escapes_{};
};

// The library's own writer, which replaces what is not UTF-8 as the JSON lines always have.
void WriteReplacingInvalidBytes(std::string_view text, std::ostream& out) {
  nlohmann::detail::serializer<nlohmann::json> serializer(nlohmann::detail::output_adapter<char>(out), ' ',
                                                          nlohmann::json::error_handler_t::replace);
  serializer.dump(nlohmann::json(std::string(text)), false, false, 0);
}

// Collects the escaped text into blocks: a UPO has a line break to escape every few dozen bytes,
// and a stream write for each line costs more than the escaping itself.
class BlockWriter {
 public:
  explicit BlockWriter(std::ostream& out) : out_(out) { block_.reserve(kBlockSize); }
  ~BlockWriter() { Flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void Append(std::string_view bytes) {
    if (block_.size() + bytes.size() > kBlockSize) {
      Flush();
      if (bytes.size() >= kBlockSize) {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return;
      }
    }
    block_.append(bytes);
  }

 private:
  void Flush() {
    out_.write(block_.data(), static_cast<std::streamsize>(block_.size()));
    block_.clear();
  }

  std::ostream& out_;
  std::string block_;
};

}  // namespace

void WriteJsonString(std::string_view text, std::ostream& out) {
  if (!base::IsWellFormedUtf8(text)) {
    WriteReplacingInvalidBytes(text, out);
    return;
  }
  static const JsonEscapes escapes;
  BlockWriter writer(out);
  writer.Append("\"");
  std::size_t plainFrom = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::string_view escape = escapes.Of(text[at]);
    if (escape.empty()) continue;
    writer.Append(text.substr(plainFrom, at - plainFrom));
    writer.Append(escape);
    plainFrom = at + 1;
  }
  writer.Append(text.substr(plainFrom));
  writer.Append("\"");
}

}  // namespace cli
