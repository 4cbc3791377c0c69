#pragma once
// What upo-fetch was asked to do, read from its command line.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/core/form_lists.h"
#include "cli/exit_status.h"
#include "cli/wait_schedule.h"

namespace cli {

enum class Road { Rio, Soap };

struct FetchOptions {
  Road road = Road::Rio;
  int gatewayIndex = app::kProductionGateway;  // position in the window's gateway list
  std::optional<std::string> url;
  std::string caFile;
  int languageIndex = app::kDefaultLanguage;  // position in the window's language list
  std::string languageText{app::kLanguageItems[app::kDefaultLanguage].name};
  std::optional<std::string> out;
  std::optional<std::string> outDir;
  std::optional<std::string> pdf;      // printable receipt of the one reference number's UPO
  std::optional<std::string> pdfDir;   // printable receipts, named like those of outDir
  std::optional<std::string> pdfFrom;  // a saved UPO file to render to `pdf`, with nothing fetched
  bool json = false;
  bool verbose = false;
  std::vector<std::string> refIds;
  std::optional<std::chrono::milliseconds> wait;          // none: one ask each
  std::chrono::milliseconds interval = kDefaultInterval;  // the first pause while waiting
  bool progress = true;                                   // on a terminal, when there is something to show
  bool verify = false;
  std::string signerCaFile;              // empty: signing certificates are not checked for trust
  std::vector<std::string> verifyFiles;  // --verify-file: check these and ask nothing
  std::optional<std::string> archive;    // --archive: record every ask into this archive
};

// The outcome of reading the command line: options to run with, or an exit code to end with
// (0 after --help/--version, 2 after a usage error; the text has been printed).
struct ParsedCommandLine {
  std::optional<FetchOptions> options;
  int exitCode = kExitDone;
};

ParsedCommandLine ParseCommandLine(int argc, char** argv);

}  // namespace cli
