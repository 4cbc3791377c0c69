/*
 * Gives names to HTTP status codes and sorts a status into its class by constexpr range tests.
 * Informational and redirection end just below the first code of a later class, while success and
 * server errors end at a last value of their own, so 299 and 599 still belong and 600 is in no
 * class. A status of 0 fails every test, and no test covers 400 to 499.
 */
#pragma once
// HTTP status codes and classes that either road decides on.

namespace gate::http_status {

inline constexpr int kFirstInformational = 100;
inline constexpr int kSwitchingProtocols = 101;

inline constexpr int kFirstSuccess = 200;
inline constexpr int kOk = 200;
inline constexpr int kNoContent = 204;
inline constexpr int kResetContent = 205;
inline constexpr int kLastSuccess = 299;

inline constexpr int kFirstRedirection = 300;
inline constexpr int kMovedPermanently = 301;
inline constexpr int kFound = 302;
inline constexpr int kSeeOther = 303;
inline constexpr int kNotModified = 304;
inline constexpr int kTemporaryRedirect = 307;
inline constexpr int kPermanentRedirect = 308;

inline constexpr int kFirstClientError = 400;
inline constexpr int kTooManyRequests = 429;

inline constexpr int kFirstServerError = 500;
// What a SOAP fault comes with.
inline constexpr int kInternalServerError = 500;
inline constexpr int kBadGateway = 502;
inline constexpr int kServiceUnavailable = 503;
inline constexpr int kGatewayTimeout = 504;
inline constexpr int kLastServerError = 599;

constexpr bool IsInformational(int status) { return status >= kFirstInformational && status < kFirstSuccess; }
constexpr bool IsSuccess(int status) { return status >= kFirstSuccess && status <= kLastSuccess; }
// All of 300 to 399 counts, 304 included, although that status names no new place to go.
constexpr bool IsRedirection(int status) { return status >= kFirstRedirection && status < kFirstClientError; }
constexpr bool IsServerError(int status) { return status >= kFirstServerError && status <= kLastServerError; }

}  // namespace gate::http_status
