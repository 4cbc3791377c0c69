#pragma once
// What upo-fetch was asked to do, read from its command line.

#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class Road { Rio, Soap };

struct FetchOptions {
  Road road = Road::Rio;
  int gatewayIndex = 0;  // position in the window's gateway list: 0 "mf", 1 "test"
  std::optional<std::string> url;
  std::string caFile;
  int languageIndex = 0;  // position in the window's language list: 0 "pl", 1 "en", 2 "de"
  std::string languageText = "pl";
  std::optional<std::string> out;
  std::optional<std::string> outDir;
  bool json = false;
  bool verbose = false;
  std::vector<std::string> refIds;
};

// The outcome of reading the command line: options to run with, or an exit code to end with
// (0 after --help/--version, 2 after a usage error; the text has been printed).
struct ParsedCommandLine {
  std::optional<FetchOptions> options;
  int exitCode = 0;
};

ParsedCommandLine ParseCommandLine(int argc, char** argv);

}  // namespace cli
