#include "gateway/soap_https/request_head.h"

#include <utility>
#include <vector>

#include "foundation/ascii.h"

namespace gate::https {

namespace {

using HeaderLine = std::pair<std::string, std::string>;

// Custom lines are taken as written: only spaces around the name and the value are dropped.
constexpr std::string_view kSpace = " ";

// Replaces the first line named `name` (any letter case) where it stands, or adds the line at the end.
void SetHeader(std::vector<HeaderLine>& lines, std::string_view name, std::string value) {
  for (auto& line : lines) {
    if (base::ascii::EqualsIgnoreCase(line.first, name)) {
      line = {std::string(name), std::move(value)};
      return;
    }
  }
  lines.emplace_back(std::string(name), std::move(value));
}

}  // namespace

std::string BuildRequestHead(std::string_view method, const HttpsUrl& url, const TElHTTPRequestParams& params,
                             std::optional<std::size_t> contentLength) {
  std::vector<HeaderLine> lines;
  if (contentLength) lines.emplace_back("Content-Type", params.ContentType);
  lines.emplace_back("Host", url.HostHeader());
  lines.emplace_back("User-Agent", params.UserAgent);
  lines.emplace_back("Accept-Encoding", std::string(kAcceptEncoding));
  lines.emplace_back("Connection", std::string(kConnectionKeepAlive));
  for (const std::string& custom : params.CustomHeaders) {
    std::string_view text = custom;
    std::size_t colon = text.find(':');
    std::string_view name = base::ascii::Trim(text.substr(0, colon), kSpace);
    std::string_view value = colon == std::string_view::npos
                                 ? std::string_view()
                                 : base::ascii::Trim(text.substr(colon + 1), kSpace);
    if (name.empty()) continue;
    SetHeader(lines, name, std::string(value));
  }
  // The length always describes the body that follows, whatever a custom line said.
  if (contentLength) SetHeader(lines, "Content-Length", std::to_string(*contentLength));

  std::string head;
  head.append(method).append(" ").append(url.Target()).append(" ").append(kHttpVersion).append("\r\n");
  for (const auto& [name, value] : lines) {
    if (value.empty()) continue;
    head.append(name).append(": ").append(value).append("\r\n");
  }
  head.append("\r\n");
  return head;
}

}  // namespace gate::https
