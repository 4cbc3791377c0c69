/*
 * Holds the one string that is submitted; the setter moves its argument in, and no presence flag
 * is kept.
 */
#pragma once

#include <string>
#include <utility>

#include "gateway/contract/remotable.h"

namespace gate {

// Submits a signed document.
class sendDocument : public TRemotable {
 public:
  const std::string& document() const { return Fdocument; }
  void set_document(std::string value) { Fdocument = std::move(value); }

 private:
  std::string Fdocument;
};

}  // namespace gate
