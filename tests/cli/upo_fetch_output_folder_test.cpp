// upo-fetch's output folders, which others may write to as well: what it finds there under the
// names it makes is never followed or written into.

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/cli/upo_fetch_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/sample_upo.h"

namespace {

using namespace upofetchtest;

constexpr char kVictimContent[] = "another user's authorized_keys";

// What differs between the two folder options, so that one test body can build the file names,
// JSON keys and messages for both.
struct FolderOutput {
  const char* option;
  const char* extension;
  const char* jsonKey;
  const char* failure;  // what the people's line says before the reason
};
constexpr FolderOutput kUpoFolder{"--out-dir", ".xml", "saved", "cannot save the UPO"};
constexpr FolderOutput kPdfFolder{"--pdf-dir", ".pdf", "pdf", "cannot write the PDF"};

struct PlantedCase {
  const char* name;
  FolderOutput output;
  // Puts something at the path the program will want for REF-1. The victim is the file a link may
  // lead to; the other kinds ignore it.
  std::function<void(const fs::path& at, const fs::path& victim)> plant;
  const char* reason;
};
void PrintTo(const PlantedCase& row, std::ostream* out) { *out << row.name; }

constexpr char kLinkReason[] = "a symbolic link has this name";
constexpr char kOtherReason[] = "something other than a regular file has this name";

void LinkToVictim(const fs::path& at, const fs::path& victim) { fs::create_symlink(victim, at); }
// The link dangles: its target lies beside the victim and does not exist. A program that wrote
// through it would create "new-file", which the listing of dir would show. A check that follows
// links would take the name for free.
void LinkToNothingYet(const fs::path& at, const fs::path& victim) {
  fs::create_symlink(victim.parent_path() / "new-file", at);
}
void Folder(const fs::path& at, const fs::path&) { fs::create_directory(at); }
// Opening a FIFO for writing normally blocks until a reader comes, so a program that just opened
// it would hang.
void Fifo(const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }

class UpoFetchPlantedTarget : public UpoFetchTest, public testing::WithParamInterface<PlantedCase> {};

// The planted name gets a save error, the next reference number is saved, and the run fails.
TEST_P(UpoFetchPlantedTarget, IsRefusedAndTheBatchGoesOn) {
  const PlantedCase& row = GetParam();
  const fs::path shared = dir / "shared";
  const fs::path victim = dir / "victim";
  fs::create_directory(shared);
  testgw::WriteFileBytes(victim, kVictimContent);
  const fs::path planted = shared / (std::string("REF-1") + row.output.extension);
  row.plant(planted, victim);
  // symlink_status looks at the name itself, not at what a link leads to. The type is kept to show
  // after the run that the planted entry was not replaced.
  const auto plantedType = fs::symlink_status(planted).type();
  // Two replies, because REF-1 is asked as well: its file name is refused, not its request.
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));

  const auto run = Fetch({"--json", row.output.option, shared.string(), "REF-1", "REF-2"});

  EXPECT_EQ(run.exitCode, 1) << run.err;
  const auto lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["upoReceived"], true);
  // The UPO was received but there is no file to name, so the path is null.
  EXPECT_TRUE(lines[0][row.output.jsonKey].is_null());
  EXPECT_EQ(lines[1][row.output.jsonKey], (shared / (std::string("REF-2") + row.output.extension)).string());
  // For the first row this is "upo-fetch: REF-1: cannot save the UPO: REF-1.xml: a symbolic link
  // has this name".
  const std::string expected = std::string("upo-fetch: REF-1: ") + row.output.failure + ": REF-1" +
                               row.output.extension + ": " + row.reason;
  EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
  EXPECT_EQ(fs::symlink_status(planted).type(), plantedType);
  EXPECT_EQ(ReadFile(victim), kVictimContent);
  // Nothing new may appear beside the victim, which covers the target of the dangling link.
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"shared", "victim"}));
  // The exact list also rules out a temporary file left behind by the refused or the finished
  // save.
  EXPECT_EQ(FolderNames(shared), (std::vector<std::string>{std::string("REF-1") + row.output.extension,
                                                           std::string("REF-2") + row.output.extension}));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, UpoFetchPlantedTarget,
    testing::Values(PlantedCase{"XmlLinkToAnotherFile", kUpoFolder, LinkToVictim, kLinkReason},
                    PlantedCase{"XmlLinkToNothingYet", kUpoFolder, LinkToNothingYet, kLinkReason},
                    PlantedCase{"XmlFolder", kUpoFolder, Folder, kOtherReason},
                    PlantedCase{"XmlFifo", kUpoFolder, Fifo, kOtherReason},
                    PlantedCase{"PdfLinkToAnotherFile", kPdfFolder, LinkToVictim, kLinkReason},
                    PlantedCase{"PdfFifo", kPdfFolder, Fifo, kOtherReason}),
    [](const auto& row) { return std::string(row.param.name); });

// A file the user names is taken as the user means it: through a link, the file it leads to is
// replaced.
TEST_F(UpoFetchTest, FileTheUserNamesIsFollowedThroughALink) {
  const fs::path real = dir / "real.xml";
  testgw::WriteFileBytes(real, kVictimContent);
  fs::create_symlink(real, dir / "link.xml");
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  const auto run = Fetch({"--out", (dir / "link.xml").string(), "REF-1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Writing a new file and renaming it over the link would have turned the link into a regular
  // file.
  EXPECT_TRUE(fs::is_symlink(dir / "link.xml"));
  // The old content is gone and the file opens with an XML declaration, so the write reached the
  // link's target.
  EXPECT_EQ(ReadFile(real).rfind("<?xml", 0), 0u);
}

}  // namespace
