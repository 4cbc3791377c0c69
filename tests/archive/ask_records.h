#pragma once
// Asks as a run would record them, for the archive's tests and benchmarks.

#include <chrono>
#include <string>
#include <string_view>

#include "archive/core/ask_record.h"

namespace archivetest {

// An ask whose answer was `status` without a UPO.
inline archive::AskRecord AskWithoutUpo(std::string refId, std::string status, std::string gateway = "mf") {
  archive::AskRecord ask;
  ask.refId = std::move(refId);
  ask.road = "soap";
  ask.gateway = std::move(gateway);
  ask.language = "pl";
  ask.askedAt = std::chrono::system_clock::now();
  ask.status = std::move(status);
  ask.statusOpis = "Opis statusu";
  return ask;
}

// An ask that brought `upo` (which must outlive the record).
inline archive::AskRecord AskWithUpo(std::string refId, std::string_view upo, std::string gateway = "mf",
                                     std::string language = "pl") {
  archive::AskRecord ask = AskWithoutUpo(std::move(refId), "200", std::move(gateway));
  ask.language = std::move(language);
  ask.statusOpis = "Dokument przetworzony prawidłowo, pobierz UPO";
  ask.upoFileBytes = upo;
  return ask;
}

}  // namespace archivetest
