/*
 * Holds a document and two optional enumeration values, each paired with a flag that its setter
 * turns on.
 */
#pragma once

#include <string>
#include <utility>

#include "gateway/contract/gate_enums.h"
#include "gateway/contract/remotable.h"

namespace gate {

// Submits a document without a qualified signature.
class sendUnsignDocument : public TRemotable {
 public:
  const std::string& document() const { return Fdocument; }
  void set_document(std::string value) { Fdocument = std::move(value); }

  // The type is written with gate:: because this getter's name hides the enumeration inside the
  // class.
  gate::language language() const { return Flanguage; }
  void set_language(gate::language value) {
    Flanguage = value;
    Flanguage_Specified = true;
  }
  bool language_Specified() const { return Flanguage_Specified; }

  gate::signatureType signatureType() const { return FsignatureType; }
  void set_signatureType(gate::signatureType value) {
    FsignatureType = value;
    FsignatureType_Specified = true;
  }
  bool signatureType_Specified() const { return FsignatureType_Specified; }

 private:
  std::string Fdocument;
  // A starting value only: de can also be set on purpose, so the flag alone tells whether a
  // language was given.
  gate::language Flanguage = gate::language::de;
  bool Flanguage_Specified = false;
  gate::signatureType FsignatureType = gate::signatureType::PIT;
  bool FsignatureType_Specified = false;
};

}  // namespace gate
