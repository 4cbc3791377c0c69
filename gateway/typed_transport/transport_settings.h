#pragma once
// The fixed settings of the typed road's HTTP transport. Only the endpoint URL and the
// SOAPAction vary from call to call; everything here is the same for every request.

#include <chrono>
#include <cstddef>
#include <string_view>

namespace gate {

// Sent as the User-Agent of every request.
inline constexpr std::string_view kTransportAgent = "CodeGear SOAP 1.3";
// The request's content type; the charset is always named in the header.
inline constexpr std::string_view kRequestContentType = "text/xml; charset=utf-8";
// Largest body that goes out together with the headers in one send; larger ones are streamed in
// pieces of at most this size after the length has been announced.
inline constexpr std::size_t kMaxSinglePostSize = 32768;
// Largest answer body accepted. Bodies are handed back as received, without decoding, so this
// bounds the body on the wire and the body handed back alike.
inline constexpr std::size_t kMaxAnswerBodyBytes = std::size_t{256} * 1024 * 1024;
// Longest a request may take as a whole, from connecting to its answer's last byte: a server that
// trickles a byte now and then never trips the silence limit and would hold the caller for ever.
inline constexpr std::chrono::minutes kMaxRequestDuration{10};

// The client's error text that opens a transport error is cut to this many characters.
inline constexpr std::size_t kMaxErrorTextLength = 255;

// A Content-Type beginning with this (in any letter case) announces a MIME multipart answer.
inline constexpr std::string_view kMultipartRelated = "multipart/related";
inline constexpr std::string_view kBoundaryParameter = "boundary=";
// Whole Content-Type values (any letter case) that cannot carry a SOAP answer.
inline constexpr std::string_view kRefusedContentTypes[] = {"text/plain", "text/html"};

// Protocols the client may use, for the endpoint itself and for redirects: an https endpoint
// never falls back to plain http.
inline constexpr const char* kProtocolsForHttp = "http,https";
inline constexpr const char* kProtocolsForHttps = "https";

// Error codes of our own in StatusCode, above the client's range.
inline constexpr int kHeaderNotFoundError = 1001;
inline constexpr int kRedirectRefusedError = 1002;

}  // namespace gate
