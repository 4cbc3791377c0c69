/*
 * Turns the command line into FetchOptions, or into an exit code once the text has been printed.
 * CLI11 fills local strings and flags, after which the code checks combinations, durations and
 * files, and copies the values over. Arguments after --verify-file are split off before CLI11 sees
 * them. Helpers report a bad value by throwing UsageError, which ParseCommandLine turns into the
 * same message and exit status as its own checks. Runs that fetch nothing return early, before the
 * rules about reference numbers apply.
 */
#include "cli/fetch_options.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/duration.h"
#include "cli/exit_status.h"
#include "cli/tool_name.h"
#include "foundation/exception.h"
#include "gateway/soap_https/el_win_cert_storage.h"
#include "gateway/typed_transport/url_checks.h"

namespace cli {
namespace {

constexpr std::string_view kUsageLine =
    "Usage: upo-fetch [OPTIONS] REFID...  |  upo-fetch [OPTIONS] --from-file FILE\n"
    "       upo-fetch [--json] [--signer-ca FILE] --verify-file FILE...\n"
    "       upo-fetch --pdf-from UPO.xml --pdf OUT.pdf";
constexpr std::string_view kVerifyFileOption = "--verify-file";
constexpr std::string_view kHelpHint = "Run with --help for more information.";

// "a or b", "a, b or c": the names as the help text lists them.
std::string OneOf(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// Thrown by the helpers below and caught in ParseCommandLine; it must not escape from there, as it
// stands for a wrong command line and not for a failed run.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Editors on some systems start a UTF-8 text with it; it is no part of the first reference number.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Empty lines are skipped, while spaces, duplicates and the order of the file are kept as they
// are.
std::vector<std::string> ReadRefIdFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("cannot read --from-file " + path);
  std::vector<std::string> refIds;
  std::string line;
  for (bool first = true; std::getline(in, line); first = false) {
    if (first && line.starts_with(kUtf8ByteOrderMark)) line.erase(0, kUtf8ByteOrderMark.size());
    // The file is read in binary, so a CRLF line still ends in its carriage return, which would
    // otherwise become part of the number; a line of "\r" alone ends up empty and is skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) refIds.push_back(line);
  }
  // getline stops alike at the end of the file and on a read error; without this test a failed
  // read would pass for a shorter list.
  if (in.bad()) throw UsageError("cannot read --from-file " + path);
  if (refIds.empty()) throw UsageError("no reference number in --from-file " + path);
  return refIds;
}

// Both roads (or the signature check) trust what this file holds and nothing else, so a file that
// holds no certificate would only fail every request later with a less helpful message.
void CheckTrustFile(std::string_view option, const std::string& path) {
  const std::string refusal =
      std::string(option) + " " + path + " is not a readable file holding a PEM certificate";
  std::error_code ignored;
  // The error_code overload answers false for a path that cannot be examined, where the other
  // would throw an exception that ParseCommandLine does not catch.
  if (!std::filesystem::is_regular_file(path, ignored)) throw UsageError(refusal);
  bool holdsCertificate = false;
  try {
    holdsCertificate = gate::TElWinCertStorage(path).Count() > 0;
  } catch (const base::Exception&) {
    // Cannot be opened: refused below like any other file without a certificate.
  }
  if (!holdsCertificate) throw UsageError(refusal);
}

// The URL is not repeated: it may carry a password. The typed road's URL is judged as its client
// library parses it; the generic road's by its authority, as its own client reads it, so that
// this road never loads the other's library.
void CheckUrl(const std::string& url, Road road) {
  if (gate::HoldsControlCharacter(url)) throw UsageError("--url holds a control character or line break");
  const bool userInfo = road == Road::Rio ? gate::HoldsUserInfo(url) : gate::AuthorityHoldsUserInfo(url);
  if (userInfo) throw UsageError("--url must not carry a user name or password");
}

// The value of a --wait or --interval: within (0, longest].
std::chrono::milliseconds DurationOption(std::string_view option, const std::string& text,
                                         std::chrono::milliseconds longest, std::string_view longestText) {
  const std::optional<std::chrono::milliseconds> duration = ParseDuration(text);
  if (!duration) {
    throw UsageError(std::string(option) + " " + text +
                     " is not a duration (a number of seconds, or a number followed by s, m or h)");
  }
  // "0" parses but is refused here, as is "0.0004", which rounds to 0 ms; a value equal to the
  // longest is accepted.
  if (duration->count() <= 0 || *duration > longest) {
    throw UsageError(std::string(option) + " " + text + " is out of range (above 0, at most " +
                     std::string(longestText) + ")");
  }
  return *duration;
}

// A file that cannot be opened is refused before anything is checked.
void CheckReadable(const std::string& path) {
  std::error_code ignored;
  // Some systems let a directory be opened for reading like a file, so directories are ruled out
  // separately.
  if (std::filesystem::is_directory(path, ignored) || !std::ifstream(path, std::ios::binary)) {
    throw UsageError("cannot read --verify-file " + path);
  }
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, char** argv) {
  CLI::App app{"Asks the e-Deklaracje gateway for the UPO of one or more filings.", std::string(kToolName)};
  app.set_version_flag("--version", std::string(kToolName) + " " + UPO_VERSION);
  app.get_formatter()->column_width(24);

  FetchOptions options;
  std::string road = "rio";
  const std::vector<std::string> gatewayNames = app::ItemNames(app::kGatewayItems);
  const std::vector<std::string> languageNames = app::ItemNames(app::kLanguageItems);
  // The defaults come from the same lists that the options are checked against, and must be set
  // before the options are added, because capture_default_str copies the current value into the
  // help text.
  std::string gateway = gatewayNames[app::kProductionGateway];
  std::string language = languageNames[app::kDefaultLanguage];
  std::string url;
  std::string out;
  std::string outDir;
  std::string fromFile;
  std::string pdf;
  std::string pdfDir;
  std::string pdfFrom;
  std::string wait;
  std::string interval;
  std::string archive;

  // Every argument after --verify-file is a file, even one that looks like an option.
  std::vector<std::string> verifyFiles;
  int parsedArgc = argc;
  // The first --verify-file ends the part CLI11 parses, yet stays in it so that the flag counts as
  // given. For "upo-fetch --json --verify-file a.xml --json", i is 2, parsedArgc becomes 3, and
  // "a.xml" and the second "--json" are both files.
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == kVerifyFileOption) {
      verifyFiles.assign(argv + i + 1, argv + argc);
      parsedArgc = i + 1;
      break;
    }
  }

  app.add_option("--road", road, "which command runs: rio (typed proxy) or soap (hand-built request)")
      ->check(CLI::IsMember({"rio", "soap"}))
      ->capture_default_str();
  app.add_option("--gateway", gateway, "endpoint from the gateway list: " + OneOf(gatewayNames))
      ->check(CLI::IsMember(gatewayNames))
      ->capture_default_str();
  // The option pointers are kept because testing one, as in *urlOption, tells whether it was
  // given; the string alone could not tell an absent option from an empty value.
  auto* urlOption = app.add_option("--url", url, "this endpoint URL instead of --gateway");
  auto* caFileOption = app.add_option("--cafile", options.caFile,
                                      "trust the root certificates in this PEM file instead of the system's");
  app.add_option("--lang", language, "language of the answer: " + OneOf(languageNames))
      ->check(CLI::IsMember(languageNames))
      ->capture_default_str();
  auto* outOption = app.add_option("--out", out, "with one reference number: save its UPO to this file");
  auto* outDirOption = app.add_option("--out-dir", outDir, "save each received UPO to DIR/NAME.xml");
  auto* pdfOption =
      app.add_option("--pdf", pdf, "with one reference number: write its UPO as a printable PDF");
  auto* pdfDirOption =
      app.add_option("--pdf-dir", pdfDir, "write each received UPO as a printable DIR/NAME.pdf");
  auto* pdfFromOption =
      app.add_option("--pdf-from", pdfFrom, "render this saved UPO file to --pdf, fetching nothing");
  auto* jsonOption =
      app.add_flag("--json", options.json, "one JSON object a reference number, one line each");
  app.add_flag("-v,--verbose", options.verbose, "the command's log lines also on standard error");
  auto* fromFileOption = app.add_option("--from-file", fromFile, "reference numbers, one a line");
  // Taken as text, since the unit letter is read by DurationOption after parsing.
  auto* waitOption = app.add_option(
      "--wait", wait,
      "ask again while the gateway is still processing (102, 301-303) or busy (HTTP 429, 502-504), "
      "for up to this long (at most " +
          DurationText(kLongestWait) + ")");
  waitOption->type_name("DURATION");
  auto* intervalOption =
      app.add_option("--interval", interval,
                     "first pause between asks with --wait (default " + DurationText(kDefaultInterval) +
                         "); doubles up to " + DurationText(kLongestPause))
          ->type_name("DURATION");
  bool noProgress = false;
  app.add_flag("--no-progress", noProgress, "no progress line on a terminal's standard error");
  app.add_flag("--verify", options.verify, "check the XML signature of each received UPO");
  auto* signerCaOption = app.add_option(
      "--signer-ca", options.signerCaFile,
      "with --verify or --verify-file: the signing certificate must lead to a root in this PEM file");
  bool verifyFileGiven = false;
  // A plain flag to CLI11, as its files were split off above; declaring it puts it in the help
  // text and lets --pdf-from exclude it.
  auto* verifyFileOption =
      app.add_flag(std::string(kVerifyFileOption), verifyFileGiven,
                   "FILE...: check the signatures of these saved UPO files (every argument after it is one)");
  auto* archiveOption =
      app.add_option("--archive", archive,
                     "record every ask, with its UPO, into this archive: a file, default or off")
          ->type_name("ARCHIVE");
  app.add_option("REFID", options.refIds, "reference numbers of earlier filings");
  // excludes looks up "REFID" by name, so this has to follow the declaration of that positional.
  fromFileOption->excludes("REFID");
  outOption->excludes(outDirOption);
  pdfOption->excludes(pdfDirOption);
  // --pdf is left out of this list because --pdf-from needs it for its output.
  for (CLI::Option* fetching :
       {fromFileOption, outOption, outDirOption, pdfDirOption, jsonOption, waitOption, verifyFileOption}) {
    pdfFromOption->excludes(fetching);
  }
  pdfFromOption->excludes("REFID");
  app.footer(
      "DURATION: a number of seconds, or a number followed by s, m or h (90s, 15m, 0.5s).\n"
      "Exit status: " +
      std::to_string(kExitDone) + " every UPO received (and, with --verify, valid); " +
      std::to_string(kExitNotAllDone) + " otherwise; " + std::to_string(kExitUsage) + " usage error;\n" +
      std::to_string(kExitInterrupted) + " interrupted while waiting.");

  // Prints to standard error and builds the result, but does not end the function: callers must
  // return what it gives.
  auto usageError = [&](const std::string& message) {
    std::cerr << kToolName << ": " << message << '\n' << kUsageLine << '\n' << kHelpHint << '\n';
    return ParsedCommandLine{std::nullopt, kExitUsage};
  };

  try {
    app.parse(parsedArgc, argv);
  } catch (const CLI::CallForHelp& e) {
    return ParsedCommandLine{std::nullopt, app.exit(e)};
  } catch (const CLI::CallForVersion& e) {
    return ParsedCommandLine{std::nullopt, app.exit(e)};
  } catch (const CLI::ParseError& e) {
    return usageError(e.what());
  }

  if (*verifyFileOption) {
    // Any reference numbers found here stood before --verify-file, since whatever follows it is a
    // file.
    if (!options.refIds.empty() || *fromFileOption) {
      return usageError("--verify-file does not go with reference numbers or --from-file");
    }
    if (verifyFiles.empty()) return usageError("--verify-file needs at least one file");
    options.verifyFiles = std::move(verifyFiles);
  }
  if (*signerCaOption && !options.verify && !*verifyFileOption) {
    return usageError("--signer-ca needs --verify or --verify-file");
  }
  // Set before the checks below because CheckUrl chooses its parser by road; IsMember has already
  // refused other names.
  options.road = road == "soap" ? Road::Soap : Road::Rio;
  try {
    // These checks apply to whatever was given, even if the run will not use it: a bad --cafile is
    // refused with --pdf-from too.
    if (*urlOption) CheckUrl(url, options.road);
    if (*caFileOption) CheckTrustFile("--cafile", options.caFile);
    if (*signerCaOption) CheckTrustFile("--signer-ca", options.signerCaFile);
    if (*waitOption) options.wait = DurationOption("--wait", wait, kLongestWait, DurationText(kLongestWait));
    if (*intervalOption)
      options.interval = DurationOption("--interval", interval, kLongestPause, DurationText(kLongestPause));
    for (const std::string& file : options.verifyFiles) CheckReadable(file);
    // Replaces nothing, as --from-file excludes reference numbers on the command line.
    if (*fromFileOption) options.refIds = ReadRefIdFile(fromFile);
  } catch (const UsageError& e) {
    return usageError(e.what());
  }
  // Rendering a saved file needs no reference number, so it leaves before those checks, with the
  // gateway and language still at their defaults.
  if (*pdfFromOption) {
    if (!*pdfOption) return usageError("--pdf-from needs --pdf");
    options.pdfFrom = pdfFrom;
    options.pdf = pdf;
    return ParsedCommandLine{std::move(options), kExitDone};
  }
  options.progress = !noProgress;
  // Checking saved files ends here likewise; going on would fail for want of a reference number.
  if (!options.verifyFiles.empty()) return ParsedCommandLine{std::move(options), kExitDone};
  if (options.refIds.empty()) return usageError("no reference number given");
  // Counted after --from-file is read, so a file with a single number is accepted; the same number
  // listed twice counts as two.
  if (*outOption && options.refIds.size() != 1) return usageError("--out needs exactly one reference number");
  if (*pdfOption && options.refIds.size() != 1) return usageError("--pdf needs exactly one reference number");
  // The checks above admit listed names alone.
  options.gatewayIndex = app::PositionOf(app::kGatewayItems, gateway).value();
  // PositionOf finds the name because IsMember checked it against this same list; value() would
  // throw if the two ever used different lists.
  options.languageIndex = app::PositionOf(app::kLanguageItems, language).value();
  options.languageText = language;
  // Copied only when given, so that an unset optional means the option was absent, and an empty
  // value stays distinct from that.
  if (*urlOption) options.url = url;
  if (*archiveOption) options.archive = archive;
  if (*outOption) options.out = out;
  if (*outDirOption) options.outDir = outDir;
  if (*pdfOption) options.pdf = pdf;
  if (*pdfDirOption) options.pdfDir = pdfDir;
  return ParsedCommandLine{std::move(options), kExitDone};
}

}  // namespace cli
