#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "gateway/contract/remotable.h"

namespace gate {

// What the gateway answers to each of the three send operations: the reference number it gave
// the filing (optional), the status and its description. The three answers differ only in name.
class SendResponseFields : public TRemotable {
 public:
  const std::string& refId() const { return FrefId; }
  void set_refId(std::string value) {
    FrefId = std::move(value);
    FrefId_Specified = true;
  }
  bool refId_Specified() const { return FrefId_Specified; }

  std::int32_t status() const { return Fstatus; }
  void set_status(std::int32_t value) { Fstatus = value; }

  const std::string& statusOpis() const { return FstatusOpis; }
  void set_statusOpis(std::string value) { FstatusOpis = std::move(value); }

 protected:
  SendResponseFields() = default;

 private:
  std::string FrefId;
  bool FrefId_Specified = false;
  std::int32_t Fstatus = 0;
  std::string FstatusOpis;
};

}  // namespace gate
