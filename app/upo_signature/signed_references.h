#pragma once
// What the references of one signature select, read from its SignedInfo before xmlsec runs them.
// Only the kinds a UPO uses are taken: same-document references ("" for the whole document,
// "#Id" for one element) through enveloped-signature and C14N transforms. Anything else, an XPath,
// an XSLT or a base64 transform above all, is refused before it runs.

#include <libxml/tree.h>

#include <vector>

namespace app {

class SignedReferences {
 public:
  // Reads the SignedInfo of `signature`, whose document has its Id attributes registered as IDs.
  // Raises SignatureFault when its CanonicalizationMethod is not C14N, a Reference has no URI or
  // one other than "" or "#Id", or a transform is neither enveloped-signature nor C14N.
  explicit SignedReferences(const xmlNode& signature);

  // Whether a reference selects `node`: it lies inside the node the reference names, and not
  // inside this signature when an enveloped-signature transform of that reference removes it.
  bool Cover(const xmlNode& node) const;
  // As Cover, leaving out references to XAdES SignedProperties: they sign the signature's own
  // properties, not what it is about.
  bool CoverContent(const xmlNode& node) const;

 private:
  struct Reference {
    const xmlNode* selected = nullptr;  // the document for "", the element of the Id; null: none
    bool removesSignature = false;      // an enveloped-signature transform
    bool toSignedProperties = false;
  };
  // Raises SignatureFault as the constructor says.
  Reference ReadReference(const xmlNode& element) const;
  bool Covers(const Reference& reference, const xmlNode& node) const;

  const xmlNode* signature_;
  std::vector<Reference> references_;
};

}  // namespace app
