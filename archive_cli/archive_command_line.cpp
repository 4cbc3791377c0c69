/*
 * Turns the arguments of the command line into one ArchiveCommand, or into an exit status when
 * there is nothing to run. CLI11 first parses into local variables and partly straight into the
 * command; a second pass then finds the chosen subcommand, checks the values CLI11 could not and
 * copies over those options that were given. Help and version requests and usage errors return no
 * command, with their text already printed.
 */
#include "archive_cli/archive_command_line.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "archive/core/archive_time.h"
#include "archive_cli/archive_tool_name.h"
#include "cli/duration.h"
#include "cli/wait_schedule.h"

namespace archivecli {
namespace {

// Raised by the value checks below and caught at the end of ParseArchiveCommandLine, so it does
// not reach callers.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kNipSeparators = "- ";

// The length test turns away text that goes on after the day: "2024-05-01T10" has 13 characters
// and is refused. The option's name is passed in because --from and --to share this check.
std::string Day(const std::string& option, const std::string& text) {
  if (text.size() != 10 || !archive::DayPrefix(text))
    throw UsageError(option + " " + text + " is not a day (YYYY-MM-DD)");
  return text;
}

// Takes exactly four digits, so "2024" passes while "24" and "20x4" are refused.
std::string Year(const std::string& text) {
  if (text.size() != 4 || text.find_first_not_of(kDigits) != std::string::npos) {
    throw UsageError("--year " + text + " is not a year");
  }
  return text;
}

// As people write a NIP: "526-000-12-46" is 5260001246.
std::string Nip(const std::string& text) {
  // Drops only dashes and spaces; other characters stay, and neither length nor check digit is
  // tested. Input made up of separators alone, such as "- -", leaves nothing and is refused, so an
  // empty filter value cannot come from here.
  std::string nip;
  for (const char c : text) {
    if (kNipSeparators.find(c) == std::string_view::npos) nip += c;
  }
  if (nip.empty()) throw UsageError("--nip needs a number");
  return nip;
}

}  // namespace

ParsedArchiveCommand ParseArchiveCommandLine(int argc, char** argv) {
  CLI::App app{"Keeps every UPO fetched or imported, and finds it again.", std::string(kToolName)};
  app.set_version_flag("--version", std::string(kToolName) + " " + UPO_VERSION);
  // Exactly one subcommand must be given, so at most one of the parsed() branches further down
  // applies.
  app.require_subcommand(1);
  app.get_formatter()->column_width(26);
  ArchiveCommand command;
  std::string archiveName;
  auto* archiveOption =
      app.add_option("--archive", archiveName,
                     "the archive: a file, default or a postgresql:// URI (default: UPO_ARCHIVE, "
                     "then the configuration file, then default)")
          ->type_name("ARCHIVE");

  // CLI11 keeps references to these variables and fills them during parse, so they must live until
  // then. An empty string cannot tell an absent option from an empty one, which is why the option
  // pointers are kept and asked later.
  std::string nip, form, year, from, to, status;
  auto* list = app.add_subcommand("list", "one line a filing, newest first");
  auto* nipOption = list->add_option("--nip", nip, "filings whose receipt names this NIP");
  auto* formOption =
      list->add_option("--form", form, "filings of a form code beginning with this (PIT-37, CIT)");
  auto* yearOption = list->add_option("--year", year, "filings for this tax year");
  auto* fromOption =
      list->add_option("--from", from, "received (or, pending, last asked) on or after this day")
          ->type_name("DATE");
  auto* toOption =
      list->add_option("--to", to, "received (or last asked) on or before this day")->type_name("DATE");
  auto* statusOption = list->add_option("--status", status, "received, pending or failed")
                           ->check(CLI::IsMember({"received", "pending", "failed"}));
  list->add_flag("--json", command.json, "one JSON object a line");

  std::string gateway, language;
  auto* show = app.add_subcommand("show", "the UPO's exact bytes to standard output");
  // show, pdf and verify all fill command.refIds, which is harmless as only one subcommand runs.
  // Here exactly one value is required, while verify takes any number, including none.
  show->add_option("REFID", command.refIds, "the filing's reference number")->required()->expected(1);
  auto* pdf = app.add_subcommand("pdf", "the printable receipt of the UPO");
  pdf->add_option("REFID", command.refIds, "the filing's reference number")->required()->expected(1);
  pdf->add_option("--out", command.out, "the PDF file to write")->required();
  // Slot 0 belongs to show and slot 1 to pdf, following the order of the loop below. Both
  // subcommands write to the same gateway and language strings, but each has its own option
  // object, and only the chosen subcommand's object knows whether it was given.
  CLI::Option* gatewayOptions[2] = {};
  CLI::Option* languageOptions[2] = {};
  int at = 0;
  for (CLI::App* picking : {show, pdf}) {
    gatewayOptions[at] =
        picking->add_option("--gateway", gateway, "when several UPOs match: mf, test, unknown or a URL");
    languageOptions[at++] =
        picking->add_option("--language", language, "when several UPOs match: pl, en or de");
  }

  auto* import = app.add_subcommand("import", "saved UPO files, or folders of them searched recursively");
  import->add_option("PATH", command.paths, "files and folders")->required();

  auto* verify = app.add_subcommand("verify", "checks the archive, every stored UPO's bytes and signature");
  verify->add_option("REFID", command.refIds, "only these filings' UPOs");
  verify->add_option("--signer-ca", command.signerCaFile,
                     "the signing certificate must lead to a root in this PEM file");

  std::string wait;
  auto* refresh = app.add_subcommand("refresh", "asks again for every pending filing");
  auto* waitOption =
      refresh->add_option("--wait", wait, "ask again while still processing, for up to this long")
          ->type_name("DURATION");
  refresh->add_option("--cafile", command.caFile,
                      "trust the root certificates in this PEM file instead of the system's");

  std::string by;
  auto* report = app.add_subcommand("report", "clients by month: received, pending and failed filings");
  // A single value is accepted, so the check during parsing is enough and nothing is copied into
  // the command.
  report->add_option("--by", by, "nip,month")->required()->check(CLI::IsMember({"nip,month"}));
  bool csv = false;
  bool json = false;
  auto* csvOption = report->add_flag("--csv", csv, "comma-separated values with a header line");
  auto* jsonOption = report->add_flag("--json", json, "one JSON object a line");
  // Giving both flags is a parse error, so the choice of format below never has to rank one above
  // the other.
  csvOption->excludes(jsonOption);

  auto* backup = app.add_subcommand("backup", "an online copy of the archive into a new file (mode 0600)");
  backup->add_option("FILE", command.out, "the copy")->required();

  int before = 0;
  std::string purgeNip;
  auto* purge = app.add_subcommand("purge", "removes filings for good (secure_delete, then VACUUM)");
  auto* beforeOption =
      purge->add_option("--before", before, "filings received (or last asked) before this year")
          ->type_name("YEAR")
          ->check(CLI::Range(1900, 9999));
  auto* purgeNipOption = purge->add_option("--nip", purgeNip, "filings whose receipt names this NIP");
  auto* migrate = app.add_subcommand(
      "migrate", "makes the archive, or brings its schema up to this version (PostgreSQL: as its owner)");
  app.footer(
      "DURATION: a number of seconds, or a number followed by s, m or h (90s, 15m).\n"
      "Exit status: 0 success; 1 failure; 2 usage error.");

  // Prints the message and builds the result for both kinds of usage error: those CLI11 finds and
  // those the checks below raise.
  auto usageError = [&](const std::string& message) {
    std::cerr << kToolName << ": " << message << "\nRun with --help for more information.\n";
    return ParsedArchiveCommand{std::nullopt, kExitUsage};
  };
  // The help and version signals derive from CLI::ParseError, so their handlers must come before
  // the general one, or asking for help would be reported as a usage error. For them app.exit
  // prints the text and returns the status.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return ParsedArchiveCommand{std::nullopt, app.exit(e)};
  } catch (const CLI::CallForAllHelp& e) {
    return ParsedArchiveCommand{std::nullopt, app.exit(e)};
  } catch (const CLI::CallForVersion& e) {
    return ParsedArchiveCommand{std::nullopt, app.exit(e)};
  } catch (const CLI::ParseError& e) {
    return usageError(e.what());
  }

  // Runs only after a successful parse. Optional fields are set just where the option was given,
  // so an absent one stays empty and the code that runs the command can tell it from a given
  // value.
  try {
    if (*archiveOption) command.archive = archiveName;
    if (list->parsed()) {
      command.command = Command::List;
      if (*nipOption) command.filter.nip = Nip(nip);
      if (*formOption) command.filter.form = form;
      if (*yearOption) command.filter.year = Year(year);
      if (*fromOption) command.filter.from = Day("--from", from);
      if (*toOption) command.filter.to = Day("--to", to);
      if (*statusOption) command.filter.status = archive::StatusFromWord(status);
    }
    if (show->parsed() || pdf->parsed()) {
      command.command = show->parsed() ? Command::Show : Command::Pdf;
      // Must match the slots filled in the loop above: 0 for show, 1 for pdf.
      const int picked = show->parsed() ? 0 : 1;
      if (*gatewayOptions[picked]) command.gateway = gateway;
      if (*languageOptions[picked]) command.language = language;
    }
    if (import->parsed()) command.command = Command::Import;
    if (verify->parsed()) command.command = Command::Verify;
    if (refresh->parsed()) {
      command.command = Command::Refresh;
      if (*waitOption) {
        const auto duration = cli::ParseDuration(wait);
        // Rejects text that cannot be read, zero and negative durations, and anything above the
        // longest wait; "15m" passes and is kept as 900000 milliseconds, whereas "0" is refused.
        if (!duration || duration->count() <= 0 || *duration > cli::kLongestWait) {
          throw UsageError("--wait " + wait + " is not a duration of at most 72h");
        }
        command.wait = *duration;
      }
    }
    if (report->parsed()) {
      command.command = Command::Report;
      command.reportFormat = csv ? ReportFormat::Csv : json ? ReportFormat::Json : ReportFormat::Text;
    }
    if (backup->parsed()) command.command = Command::Backup;
    if (migrate->parsed()) command.command = Command::Migrate;
    if (purge->parsed()) {
      command.command = Command::Purge;
      // At least one limit is required, so a bare "purge" ends as a usage error instead of passing
      // on a rule that has no condition. With both options given, both limits go into the rule.
      if (!*beforeOption && !*purgeNipOption) throw UsageError("purge needs --before YEAR or --nip N");
      if (*beforeOption) command.purge.beforeYear = before;
      if (*purgeNipOption) command.purge.nip = Nip(purgeNip);
    }
  } catch (const UsageError& e) {
    return usageError(e.what());
  }
  return ParsedArchiveCommand{std::move(command), kExitDone};
}

}  // namespace archivecli
