// requestupo-archive: the archive window. Asks as requestupo does and keeps every outcome in the
// archive upo-fetch and upo-archive use.

#include <CLI/CLI.hpp>

#include <QApplication>

#include "app/archive_window/archive_window.h"
#include "gateway/contract/gate_service_registration.h"

// Options are parsed before QApplication exists, so --help and bad arguments end the program
// without a display.
int main(int argc, char* argv[]) {
  app::ArchiveWindowSettings settings;
  CLI::App options("requestupo-archive: the UPO archive's window", "requestupo-archive");
  options.add_option(
      "--archive", settings.archive,
      "the archive: a file, a postgresql:// URI, \"default\" (else UPO_ARCHIVE, the configuration file)");
  options.add_option("--signer-ca", settings.signerCaFile,
                     "PEM file of the root a UPO's signing certificate must lead to");
  options.add_option("--ca-file", settings.caFile, "PEM file of roots trusted for the gateway's certificate");
  options.add_option("--url", settings.url, "an endpoint to ask in place of the gateway's own");
  options.set_version_flag("--version", UPO_VERSION);
  try {
    // CLI11 also throws for --help and --version; exit() prints the matching text and returns the
    // process code, 0 for those two.
    options.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return options.exit(error);
  }

  gate::RegisterGateService();
  QApplication application(argc, argv);
  // Made after the application object and so destroyed before it, which the window's widgets need.
  // Its constructor opens the archive, so a fault there is told before show().
  app::ArchiveWindow window(std::move(settings));
  window.show();
  return QApplication::exec();
}
