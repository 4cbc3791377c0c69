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

// What a signature may say it covers, and how.
inline constexpr std::string_view kReferenceWithoutUri = "a Reference has no URI";
inline constexpr std::string_view kRefusedReferenceUri =
    "the Reference URI=\"%s\" is not allowed: only \"\" and \"#Id\" are";
inline constexpr std::string_view kRefusedTransform =
    "the transform \"%s\" is not allowed: only enveloped-signature and C14N are";
inline constexpr std::string_view kRefusedCanonicalization =
    "the CanonicalizationMethod \"%s\" is not allowed: only C14N is";

// The receipt a valid verdict speaks of.
inline constexpr std::string_view kNoReceipt = "no receipt: there is no Potwierdzenie element";
inline constexpr std::string_view kMoreThanOneReceipt = "more than one receipt (Potwierdzenie element)";
inline constexpr std::string_view kReceiptMisplaced =
    "the receipt is neither the root element nor in an Object of the root Signature";
inline constexpr std::string_view kReceiptNotCovered = "the receipt is not covered by the signature";
// Decided where the asked reference number is known.
inline constexpr std::string_view kReceiptForAnotherNumber = "the receipt is for another reference number";
inline constexpr std::string_view kReceiptWithoutNumber = "the receipt names no reference number";

// --signer-ca FILE.
inline constexpr std::string_view kUnreadableCaFile = "cannot read a certificate from %s";

}  // namespace app::signature_texts
