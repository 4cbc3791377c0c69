/*
 * Holds the answer's values, with a presence flag for the UPO alone; the status and its
 * description have none, so left unset they read as 0 and empty text.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "gateway/contract/remotable.h"

namespace gate {

// The gateway's answer to requestUPO: the UPO XML text and the outcome.
class requestUPOResponse : public TRemotable {
 public:
  const std::string& upo() const { return Fupo; }
  // Even an empty text sets the flag, which keeps an empty UPO distinct from an absent one.
  void set_upo(std::string value) {
    Fupo = std::move(value);
    Fupo_Specified = true;
  }
  bool upo_Specified() const { return Fupo_Specified; }

  std::int32_t status() const { return Fstatus; }
  void set_status(std::int32_t value) { Fstatus = value; }

  const std::string& statusOpis() const { return FstatusOpis; }
  void set_statusOpis(std::string value) { FstatusOpis = std::move(value); }

 private:
  std::string Fupo;
  bool Fupo_Specified = false;
  std::int32_t Fstatus = 0;
  std::string FstatusOpis;
};

}  // namespace gate
