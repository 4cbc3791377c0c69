#include "cli/json_text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <ostream>
#include <string>

#include "gateway/base/utf8.h"

namespace cli {
namespace {

constexpr char kFirstPlainCharacter = 0x20;
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr unsigned kNibbleBits = 4;
constexpr unsigned kNibbleMask = 0xF;
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::size_t kLongestEscape = 6;  // "\u00XX"

// The two-character escapes JSON names; other control characters go out as "\u00XX".
constexpr std::string_view NamedEscape(char c) {
  switch (c) {
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    default:
      return {};
  }
}

bool NeedsEscape(char c) { return (c >= 0 && c < kFirstPlainCharacter) || c == '"' || c == '\\'; }

void AppendEscape(char c, std::string& out) {
  if (std::string_view named = NamedEscape(c); !named.empty()) {
    out += named;
    return;
  }
  const auto code = static_cast<unsigned char>(c);
  const std::array<char, 6> escaped{
      '\\', 'u', '0', '0', kHexDigits[code >> kNibbleBits], kHexDigits[code & kNibbleMask]};
  out.append(escaped.data(), escaped.size());
}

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
  explicit BlockWriter(std::ostream& out) : out_(out) { block_.reserve(kBlockSize + kLongestEscape); }
  ~BlockWriter() { Flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void Plain(std::string_view bytes) {
    if (bytes.size() >= kBlockSize) {
      Flush();
      out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      return;
    }
    block_ += bytes;
    if (block_.size() >= kBlockSize) Flush();
  }
  void Escaped(char c) { AppendEscape(c, block_); }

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
  if (!gate::IsWellFormedUtf8(text)) {
    WriteReplacingInvalidBytes(text, out);
    return;
  }
  BlockWriter writer(out);
  writer.Plain("\"");
  std::size_t plainFrom = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!NeedsEscape(text[at])) continue;
    writer.Plain(text.substr(plainFrom, at - plainFrom));
    writer.Escaped(text[at]);
    plainFrom = at + 1;
  }
  writer.Plain(text.substr(plainFrom));
  writer.Plain("\"");
}

}  // namespace cli
