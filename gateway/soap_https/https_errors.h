#pragma once
// The texts and codes of the HTTPS client's failures, in one place.

#include <string_view>

namespace gate::https {

// Connecting, the handshake, a refused server certificate.
inline constexpr std::string_view kTextConnectionLost = "Connection lost";
inline constexpr int kCodeConnectFailed = 100353;
// The connection ended without an error code: before a status line (shutdown), or inside an answer.
inline constexpr int kCodeClosedWithoutError = 100354;
// Silence while the answer is awaited, and a write the socket does not take in time.
inline constexpr std::string_view kTextConnectionTimeout = "Connection timeout";
inline constexpr int kCodeTimeout = 96270;
// A TLS failure inside an exchange that carries no system error number.
inline constexpr int kCodeTlsFailure = 100352;

// A URL the client does not send to: the scheme, a user name or password, a control character, and
// a redirection that would leave TLS. The texts never repeat the URL, which may hold a password.
inline constexpr int kCodeRefusedUrl = 100355;
inline constexpr std::string_view kFormatUnsupportedProtocol =
    "Unsupported protocol name (%s) specified in URL";
inline constexpr int kCodeUnsupportedProtocol = kCodeRefusedUrl;
inline constexpr std::string_view kTextCredentialsInUrl =
    "A user name or password in the URL is not supported";
inline constexpr std::string_view kTextControlCharacterInUrl =
    "A control character in the URL is not supported";
inline constexpr std::string_view kTextRedirectionNotHttps = "Redirection to a non-https URL refused";
inline constexpr std::string_view kTextRedirectionControlCharacter =
    "Redirection to a URL holding a control character refused";

inline constexpr std::string_view kTextInvalidResponse =
    "Invalid server response. Maybe, you are connecting not to HTTP port?";
inline constexpr int kCodeInvalidResponse = 100359;

inline constexpr std::string_view kTextInvalidGzipHeader = "Invalid GZIP header.";
inline constexpr std::string_view kTextCannotInflate = "Cannot inflate compressed data.";
inline constexpr int kCodeCompression = 100357;

inline constexpr std::string_view kTextTransferEncoding = "Error while decoding response Transfer-Encoding";
inline constexpr int kCodeTransferEncoding = 100362;

// An answer body past the client's limits (answer_limits.h); %s is the limit in bytes.
inline constexpr std::string_view kFormatBodyTooLarge = "Answer body exceeds the limit of %s bytes";
inline constexpr std::string_view kFormatDecodedBodyTooLarge =
    "Decoded answer body exceeds the limit of %s bytes";
inline constexpr int kCodeBodyTooLarge = 100363;

// Certificate storage.
inline constexpr std::string_view kFormatCannotOpenTrustFile = "Cannot open the certificate file %s";

}  // namespace gate::https
