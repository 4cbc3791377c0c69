#pragma once
// What the signature check says about a UPO, word for word.

#include <string_view>

namespace app::signature_texts {

inline constexpr std::string_view kLibraryDidNotStart = "the XML security library did not start";
inline constexpr std::string_view kKeyNotUsable = "the certificate's key cannot be used";

inline constexpr std::string_view kNotXml = "not well-formed XML: ";
inline constexpr std::string_view kNoSignature = "no signature";
// "signature 2 of 3: " opens the reason when a document holds more than one.
inline constexpr std::string_view kWhichSignature = "signature %s of %s: ";
inline constexpr std::string_view kDuplicateId = "the Id \"%s\" is given to more than one element";
inline constexpr std::string_view kNoCertificate = "no X509Certificate in KeyInfo";
inline constexpr std::string_view kUnreadableCertificate = "an X509Certificate in KeyInfo is not readable";
inline constexpr std::string_view kDigestMismatch = "the digest of Reference URI=\"%s\" does not match";
inline constexpr std::string_view kSignatureValueMismatch =
    "the SignatureValue does not match the signing certificate's key";
inline constexpr std::string_view kNotCheckable = "cannot be checked: %s";
inline constexpr std::string_view kUnreadableSigningTime = "the SigningTime \"%s\" is not readable";
inline constexpr std::string_view kUntrustedSigner = "the signing certificate is not trusted: %s";

// --signer-ca FILE.
inline constexpr std::string_view kUnreadableCaFile = "cannot read a certificate from %s";

}  // namespace app::signature_texts
