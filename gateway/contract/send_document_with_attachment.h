/*
 * Holds the two values of the message: the document without a presence flag, the attachment with
 * one that its setter turns on.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gateway/contract/remotable.h"

namespace gate {

// Submits a document together with a binary attachment.
class sendDocumentWithAttachment : public TRemotable {
 public:
  const std::vector<std::uint8_t>& attachment() const { return Fattachment; }
  void set_attachment(std::vector<std::uint8_t> value) {
    Fattachment = std::move(value);
    // Set for an empty vector too, so presence is independent of size; nothing here clears it.
    Fattachment_Specified = true;
  }
  bool attachment_Specified() const { return Fattachment_Specified; }

  const std::string& document() const { return Fdocument; }
  void set_document(std::string value) { Fdocument = std::move(value); }

 private:
  std::vector<std::uint8_t> Fattachment;
  bool Fattachment_Specified = false;
  std::string Fdocument;
};

}  // namespace gate
