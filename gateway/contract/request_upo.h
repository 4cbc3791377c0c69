#pragma once

#include <string>
#include <utility>

#include "gateway/contract/gate_enums.h"
#include "gateway/contract/remotable.h"

namespace gate {

// Asks for the UPO of an earlier filing by the reference number the gateway gave it.
class requestUPO : public TRemotable {
 public:
  // Required: sent even when empty, so it has no presence flag.
  const std::string& refId() const { return FrefId; }
  void set_refId(std::string value) { FrefId = std::move(value); }

  gate::language2 language() const { return Flanguage; }
  void set_language(gate::language2 value) {
    Flanguage = value;
    Flanguage_Specified = true;
  }
  bool language_Specified() const { return Flanguage_Specified; }

 private:
  std::string FrefId;
  gate::language2 Flanguage = gate::language2::de2;
  bool Flanguage_Specified = false;
};

}  // namespace gate
