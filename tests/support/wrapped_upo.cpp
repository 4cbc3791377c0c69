/*
 * Makes signed UPO documents whose structure has been tampered with, and pairs each with the
 * verdict and printing result expected of it. Most builders take the finished signed text and edit
 * it as a string, so the original signature stays in place while its surroundings or its
 * references change. Others edit an unsigned template and sign afterwards, which gives a signature
 * that matches its SignedInfo but covers the wrong thing. The table at the end holds the builders
 * as function pointers, with two acceptable documents among the refused ones.
 */
#include "tests/support/wrapped_upo.h"

#include <stdexcept>

#include "tests/support/signed_upo.h"

namespace testgw {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// Serves both as the text to search for and as the start tag of a forged object, so it must match
// the signed document character for character.
constexpr std::string_view kSignedObjectStart = "<ds:Object Id=\"Dokument-0a1b2c3d\">";
constexpr std::string_view kObjectEnd = "</ds:Object>";
constexpr std::string_view kSignatureEnd = "</ds:Signature>";
constexpr std::string_view kReceiptNamespace =
    "http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/Potwierdzenie/";
constexpr std::string_view kReferenceTransform =
    "<ds:Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>";

// Declares the pos prefix on its own element, so it can be inserted at places where that prefix is
// not in scope.
std::string ForgedReceipt() {
  return "<pos:Potwierdzenie xmlns:pos=\"" + std::string(kReceiptNamespace) + "\"><pos:NumerReferencyjny>" +
         std::string(kForgedReferenceNumber) + "</pos:NumerReferencyjny></pos:Potwierdzenie>";
}

// Throws when the text is absent, so a changed template stops the test instead of yielding a
// document without the intended tampering.
std::size_t Find(const std::string& text, std::string_view what) {
  const std::size_t at = text.find(what);
  if (at == std::string::npos)
    throw std::runtime_error("wrapped UPO: \"" + std::string(what) + "\" not found");
  return at;
}

std::string Inserted(std::string text, std::size_t at, const std::string& what) {
  return text.insert(at, what);
}

// Changes the first occurrence only, and throws through Find when there is none.
std::string Replaced(std::string text, std::string_view from, const std::string& to) {
  return text.replace(Find(text, from), from.size(), to);
}

// An XML declaration may stand only at the very start of a document, so it has to go before the
// text is nested in another element. Text that does not begin with exactly kDeclaration comes back
// unchanged.
std::string WithoutDeclaration(const std::string& upo) {
  return upo.starts_with(kDeclaration) ? upo.substr(kDeclaration.size()) : upo;
}

std::string Signed() { return UpoSigningPki::Get().SignedUpo(); }

std::string SignedWithSigner(const std::string& templateXml) {
  return SignTemplate(templateXml, *UpoSigningPki::Get().signer.key);
}

// The signed ds:Object, from its start tag to its end tag.
std::string SignedObject(const std::string& upo) {
  const std::size_t start = Find(upo, kSignedObjectStart);
  // Takes the first end tag after the start, which is the right one as long as the signed object
  // contains no ds:Object of its own.
  const std::size_t end = upo.find(kObjectEnd, start) + kObjectEnd.size();
  return upo.substr(start, end - start);
}

// The forged object becomes a sibling ahead of the signed one. The signed element itself is
// untouched, so code that simply takes the first receipt would read the forged number.
std::string ForgedObjectBefore() {
  const std::string upo = Signed();
  return Inserted(upo, Find(upo, kSignedObjectStart), "<ds:Object>" + ForgedReceipt() + "</ds:Object>");
}

std::string ForgedObjectAfter() {
  const std::string upo = Signed();
  // Searching from the end finds the last closing signature tag, which puts the forged object
  // after the signed one.
  return Inserted(upo, upo.rfind(kSignatureEnd), "<ds:Object>" + ForgedReceipt() + "</ds:Object>");
}

// Without a namespace of its own: a declaration on the root would be in scope in the SignedInfo,
// whose inclusive canonical form, and so its SignatureValue, would change.
std::string ForgedReceiptAtTheRoot() {
  return std::string(kDeclaration) + "<Potwierdzenie><NumerReferencyjny>" +
         std::string(kForgedReferenceNumber) + "</NumerReferencyjny>" + WithoutDeclaration(Signed()) +
         "</Potwierdzenie>\n";
}

std::string ForgedObjectWithTheSignedId() {
  const std::string upo = Signed();
  // Two elements now carry the Id the Reference names, so which of them was signed depends on how
  // the Id is looked up.
  return Inserted(upo, Find(upo, kSignedObjectStart),
                  std::string(kSignedObjectStart) + ForgedReceipt() + std::string(kObjectEnd));
}

// The signed object taken out of its place and put into an unsigned element in a new object.
std::string SignedObjectUnderAWrapper() {
  std::string upo = Signed();
  const std::string object = SignedObject(upo);
  // Removed before the insertion point is searched for, since erasing shifts the offsets behind
  // it. The Id moves along with the object, so the Reference still finds it; only its position is
  // wrong.
  upo.erase(Find(upo, object), object.size());
  return Inserted(upo, upo.rfind(kSignatureEnd),
                  "<ds:Object><Opakowanie>" + object + "</Opakowanie></ds:Object>");
}

std::string SignatureUnderAWrapperRoot() {
  // The wrapper declares no namespace, so it adds none to the scope of the SignedInfo.
  return std::string(kDeclaration) + "<Opakowanie>" + WithoutDeclaration(Signed()) + "</Opakowanie>\n";
}

// Edited after signing, as are the XPath, Base64 and XPointer cases, so the SignedInfo no longer
// matches its SignatureValue. The table still expects the forbidden transform as the reason, not a
// broken signature. The stylesheet's document() call would fetch from a loopback address if it
// were ever run.
std::string XsltTransform() {
  return Replaced(Signed(), kReferenceTransform,
                  "<ds:Transform Algorithm=\"http://www.w3.org/TR/1999/REC-xslt-19991116\">"
                  "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">"
                  "<xsl:template match=\"/\"><xsl:copy-of select=\"document('http://127.0.0.1:9/')\"/>"
                  "</xsl:template></xsl:stylesheet></ds:Transform>");
}

// The filter drops each node that is a Potwierdzenie or lies inside one, whatever its prefix, so
// the digest would say nothing about the receipt.
std::string XPathTransform() {
  return Replaced(
      Signed(), kReferenceTransform,
      "<ds:Transform Algorithm=\"http://www.w3.org/TR/1999/REC-xpath-19991116\">"
      "<ds:XPath>not(ancestor-or-self::*[local-name()='Potwierdzenie'])</ds:XPath></ds:Transform>");
}

// Points to the same element as the plain "#Dokument-0a1b2c3d", but in a form the table expects to
// be refused.
std::string XPointerReference() {
  return Replaced(Signed(), "URI=\"#Dokument-0a1b2c3d\"", "URI=\"#xpointer(id('Dokument-0a1b2c3d'))\"");
}

std::string Base64Transform() {
  return Replaced(Signed(), kReferenceTransform,
                  "<ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#base64\"/>");
}

std::string EnvelopedOverAReceiptAtTheRoot() {
  return SignedWithSigner(EnvelopedUpoTemplate(*UpoSigningPki::Get().signer.get()));
}

// URI="" through the enveloped-signature transform, from a signature that is the root: what it
// signs is the document without itself, which is nothing.
std::string EnvelopedTransformRemovesTheReceipt() {
  std::string upo = UpoSignatureTemplate(*UpoSigningPki::Get().signer.get());
  upo = Replaced(upo, "URI=\"#Dokument-0a1b2c3d\"", "URI=\"\"");
  // Inserted ahead of the transforms already listed, because it must work on the document's nodes
  // before a canonicalisation turns them into bytes.
  upo = Replaced(
      upo, "<ds:Transforms>",
      "<ds:Transforms><ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>");
  return SignedWithSigner(upo);
}

// The receipt's own reference turned into a second one to the XAdES SignedProperties.
std::string OnlySignedPropertiesReferenced() {
  std::string upo = XadesUpoTemplate(*UpoSigningPki::Get().signer.get(), "2024-03-15T09:42:07Z", true);
  // Replaced before signing, so the signature is genuine, yet both references lead to the
  // properties and none to the receipt.
  return SignedWithSigner(Replaced(upo, "URI=\"#Dokument-0a1b2c3d\"", "URI=\"#SignedProperties-1\""));
}

constexpr std::string_view kMoreThanOne = "more than one receipt";
constexpr std::string_view kMisplaced = "the receipt is neither the root element nor in an Object";
constexpr std::string_view kNotCovered = "the receipt is not covered by the signature";

}  // namespace

const std::vector<WrappedUpo>& WrappedUpos() {
  // The first four rows hold two receipts and are the only ones not printed. The others hold one,
  // so they are printed even where the signature is refused: printing and validity are judged
  // separately. The last two rows must pass, which a check that refuses everything would fail.
  static const std::vector<WrappedUpo> upos = {
      {"ForgedObjectBeforeTheSignedOne", ForgedObjectBefore, false, kMoreThanOne, false},
      {"ForgedObjectAfterTheSignedOne", ForgedObjectAfter, false, kMoreThanOne, false},
      {"ForgedReceiptAtTheRootBesideTheSignedObject", ForgedReceiptAtTheRoot, false, kMoreThanOne, false},
      {"ForgedObjectWithTheSignedId", ForgedObjectWithTheSignedId, false,
       "the Id \"Dokument-0a1b2c3d\" is given to more than one element", false},
      {"SignedObjectMovedUnderAnUnsignedWrapper", SignedObjectUnderAWrapper, false, kMisplaced, true},
      {"SignatureUnderAnUnsignedWrapperRoot", SignatureUnderAWrapperRoot, false, kMisplaced, true},
      {"XsltTransform", XsltTransform, false,
       "the transform \"http://www.w3.org/TR/1999/REC-xslt-19991116\" is not allowed", true},
      {"XPathTransform", XPathTransform, false,
       "the transform \"http://www.w3.org/TR/1999/REC-xpath-19991116\" is not allowed", true},
      {"Base64Transform", Base64Transform, false,
       "the transform \"http://www.w3.org/2000/09/xmldsig#base64\" is not allowed", true},
      {"XPointerReference", XPointerReference, false,
       "the Reference URI=\"#xpointer(id('Dokument-0a1b2c3d'))\" is not allowed", true},
      {"EnvelopedTransformRemovesTheReceipt", EnvelopedTransformRemovesTheReceipt, false, kNotCovered, true},
      {"OnlyTheSignedPropertiesReferenced", OnlySignedPropertiesReferenced, false, kNotCovered, true},
      {"EnvelopedSignatureOverAReceiptAtTheRoot", EnvelopedOverAReceiptAtTheRoot, true, "", true},
      {"EnvelopingSignatureOverItsObject", Signed, true, "", true},
  };
  return upos;
}

}  // namespace testgw
