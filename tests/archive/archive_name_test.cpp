// Naming an archive: one syntax for --archive, UPO_ARCHIVE and the configuration file, and which
// of them counts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "archive/core/archive_error.h"
#include "archive/core/archive_name.h"
#include "tests/support/temp_folder.h"

namespace {

using archive::ArchiveKind;

// The returned lookup owns its map, so it stays usable after the caller's temporaries are gone. It
// consults that map alone: a name missing from it yields nullopt, as an unset variable would, and
// the real environment of the machine running the test plays no part.
archive::Environment EnvironmentOf(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    return found != variables.end() ? std::optional<std::string>(found->second) : std::nullopt;
  };
}

TEST(ArchiveName, NamesAFileAUriTheDefaultOrNothing) {
  // Both variables are set so that "default" shows which one wins: the file lands under /data, not
  // under /home/ola/.local/share.
  const auto environment = EnvironmentOf({{"HOME", "/home/ola"}, {"XDG_DATA_HOME", "/data"}});
  struct Case {
    const char* text;
    ArchiveKind kind;
    const char* target;
  };
  const Case cases[] = {
      {"off", ArchiveKind::Off, ""},
      {"default", ArchiveKind::SqliteFile, "/data/requestupo/archive.sqlite"},
      {"biuro.sqlite", ArchiveKind::SqliteFile, "biuro.sqlite"},
      {"/srv/upo/archive.sqlite", ArchiveKind::SqliteFile, "/srv/upo/archive.sqlite"},
      {"postgresql://db.biuro.example/upo", ArchiveKind::Postgresql, "postgresql://db.biuro.example/upo"},
      {"postgres://localhost/upo", ArchiveKind::Postgresql, "postgres://localhost/upo"},
  };
  for (const Case& entry : cases) {
    const archive::ArchiveName name = archive::ParseArchiveName(entry.text, environment);
    EXPECT_EQ(name.kind, entry.kind) << entry.text;
    EXPECT_EQ(name.target, entry.target) << entry.text;
  }
  // Empty text is an error of its own, not another spelling of "off" or "default".
  EXPECT_THROW(archive::ParseArchiveName("", environment), archive::ArchiveError);
}

TEST(ArchiveName, FoldersFollowTheXdgVariablesOrHome) {
  EXPECT_EQ(archive::DefaultArchiveFile(EnvironmentOf({{"HOME", "/home/ola"}})),
            "/home/ola/.local/share/requestupo/archive.sqlite");
  // A relative XDG path is to be ignored.
  EXPECT_EQ(archive::DefaultArchiveFile(EnvironmentOf({{"HOME", "/home/ola"}, {"XDG_DATA_HOME", "rel"}})),
            "/home/ola/.local/share/requestupo/archive.sqlite");
  EXPECT_EQ(archive::ConfigFile(EnvironmentOf({{"HOME", "/home/ola"}, {"XDG_CONFIG_HOME", "/cfg"}})),
            "/cfg/requestupo/requestupo.conf");
}

class ArchiveChoice : public testing::Test {
 protected:
  // Each call replaces the whole file, so a test can change the configuration halfway through. The
  // mode is set by chmod after writing, because the umask would otherwise strip bits such as the
  // group write of 0620.
  void WriteConfig(const std::string& text, unsigned mode = 0600) {
    std::filesystem::create_directories(temp.Path() / "requestupo");
    const std::string file = (temp.Path() / "requestupo" / "requestupo.conf").string();
    std::ofstream(file) << text;
    ::chmod(file.c_str(), mode);
  }
  // Both folders override whatever the caller passed, so the only configuration file found is the
  // one in this test's temp folder, and "default" becomes /data/requestupo/archive.sqlite.
  archive::Environment With(std::map<std::string, std::string> variables) {
    variables["XDG_CONFIG_HOME"] = temp.Path().string();
    variables["XDG_DATA_HOME"] = "/data";
    return EnvironmentOf(std::move(variables));
  }
  testgw::TempFolder temp{"archive-name-test"};
};

TEST_F(ArchiveChoice, TheOptionThenTheVariableThenTheConfigurationFileThenTheFallback) {
  // The comment line and the blanks around key and value must all drop out: the target compared
  // below has no spaces.
  WriteConfig("# where upo-fetch records\n  archive = /srv/from-config.sqlite  \n");
  EXPECT_EQ(archive::ChooseArchive("opt.sqlite", "off", With({{"UPO_ARCHIVE", "var.sqlite"}})).target,
            "opt.sqlite");
  EXPECT_EQ(archive::ChooseArchive({}, "off", With({{"UPO_ARCHIVE", "var.sqlite"}})).target, "var.sqlite");
  EXPECT_EQ(archive::ChooseArchive({}, "off", With({})).target, "/srv/from-config.sqlite");
  // "off" as the option is a choice and not a missing one, so it ends the search before the
  // configuration file's path is considered.
  EXPECT_EQ(archive::ChooseArchive("off", "default", With({})).kind, ArchiveKind::Off);
  // A configuration file that names no archive falls through to the fallback, just as a missing
  // one would.
  WriteConfig("# nothing named\n");
  EXPECT_EQ(archive::ChooseArchive({}, "off", With({})).kind, ArchiveKind::Off);
  EXPECT_EQ(archive::ChooseArchive({}, "default", With({})).target, "/data/requestupo/archive.sqlite");
}

TEST_F(ArchiveChoice, AConfigurationFileOthersCanWriteIsRefused) {
  // 0620 adds write for the group only and 0602 for others only, so either bit alone must be
  // enough to refuse the file.
  for (const unsigned mode : {0620u, 0602u}) {
    WriteConfig("archive = /srv/a.sqlite\n", mode);
    EXPECT_THROW(archive::ChooseArchive({}, "off", With({})), archive::ArchiveError) << std::oct << mode;
  }
}

}  // namespace
