// Saving where others may write: names the program makes in an output folder, and the
// permissions of the file being written.

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/upo_document/output_folder.h"
#include "app/upo_document/replacing_file.h"
#include "app/upo_document/upo_document.h"
#include "foundation/unique_fd.h"
#include "tests/support/file_bytes.h"
#include "tests/support/sample_upo.h"
#include "tests/support/temp_folder.h"
#include "tests/upo_document/message_of.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::StartsWith;

constexpr char kVictimContent[] = "someone else's file, which the UPO must never reach";
constexpr char kUpoBytes[] = "<Potwierdzenie/>\n";

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The process umask for as long as it lives.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t previous_;
};

// Whose permissions (or other attributes) changed in a folder since it began to watch: a file
// created with one mode and then changed to another shows up here, however short the moment.
class AttributeChanges {
 public:
  explicit AttributeChanges(const fs::path& folder) : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(::inotify_add_watch(watch_.get(), folder.c_str(), IN_ATTRIB), 0);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (ssize_t n; (n = ::read(watch_.get(), buffer.data(), buffer.size())) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        if (event->len > 0) names.emplace_back(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  base::UniqueFd watch_;
};

// The one file being written beside its target.
fs::path TemporaryIn(const fs::path& folder) {
  std::optional<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".part-") != std::string::npos) {
      EXPECT_FALSE(found) << "two temporary files";
      found = entry.path();
    }
  }
  EXPECT_TRUE(found) << "no temporary file";
  return found.value_or(folder);
}

class SaveInFolderTest : public testing::Test {
 protected:
  SaveInFolderTest() { LoadUpo(document_, testgw::SampleUpo()); }

  UpoDocument document_;
  testgw::TempFolder temp_{"upo-folder-save"};
  const fs::path shared_ = temp_.Path() / "shared";
  const fs::path victim_ = temp_.Path() / "victim.txt";
};

struct PlantedEntry {
  const char* name;
  std::function<void(const fs::path& at, const fs::path& victim)> plant;
  const char* refusal;
};
void PrintTo(const PlantedEntry& row, std::ostream* out) { *out << row.name; }

constexpr char kLinkRefused[] =
    "upo.xml: a symbolic link has this name; links in an output folder are never followed or replaced";
constexpr char kOtherRefused[] =
    "upo.xml: something other than a regular file has this name; in an output folder only a regular "
    "file is replaced";

class SaveInFolderPlantedTest : public SaveInFolderTest, public testing::WithParamInterface<PlantedEntry> {};

// Whatever was put under the name stays as it was, and so does what it leads to; nothing is left
// beside it.
TEST_P(SaveInFolderPlantedTest, IsRefusedAndLeftAsItWas) {
  testgw::WriteFileBytes(victim_, kVictimContent);
  const OutputFolder folder(shared_.string());
  const fs::path target = shared_ / "upo.xml";
  GetParam().plant(target, victim_);
  const auto before = fs::symlink_status(target).type();

  EXPECT_EQ(MessageOf([&] { document_.SaveToFile(folder.Entry("upo.xml")); }), GetParam().refusal);

  EXPECT_EQ(fs::symlink_status(target).type(), before);
  EXPECT_EQ(testgw::ReadFileBytes(victim_), kVictimContent);
  EXPECT_THAT(FolderEntries(shared_), ElementsAre("upo.xml"));
  EXPECT_THAT(FolderEntries(temp_.Path()), ElementsAre("shared", "victim.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SaveInFolderPlantedTest,
    testing::Values(
        PlantedEntry{"LinkToAnotherFile",
                     [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim, at); },
                     kLinkRefused},
        // Followed, it would make a new file wherever it points.
        PlantedEntry{"LinkToNothingYet",
                     [](const fs::path& at, const fs::path& victim) {
                       fs::create_symlink(victim.parent_path() / "made-by-the-program.txt", at);
                     },
                     kLinkRefused},
        PlantedEntry{"LinkToAFolder",
                     [](const fs::path& at, const fs::path& victim) {
                       fs::create_directory_symlink(victim.parent_path(), at);
                     },
                     kLinkRefused},
        PlantedEntry{"Folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); },
                     kOtherRefused},
        // Written in place, the program would wait for a reader that never comes, or feed one
        // that should not have the UPO.
        PlantedEntry{"Fifo",
                     [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); },
                     kOtherRefused}),
    [](const auto& row) { return std::string(row.param.name); });

// A link put under the name after it was looked at is replaced itself: the folder's entry is what
// the finished file takes the place of.
TEST_F(SaveInFolderTest, LinkPlantedWhileWritingIsReplacedNotFollowed) {
  testgw::WriteFileBytes(victim_, kVictimContent);
  const OutputFolder folder(shared_.string());
  ReplacingFile file(folder.Entry("upo.xml"));
  ASSERT_TRUE(file.Write(kUpoBytes));
  fs::create_symlink(victim_, shared_ / "upo.xml");
  file.Commit();
  EXPECT_FALSE(fs::is_symlink(shared_ / "upo.xml"));
  EXPECT_EQ(testgw::ReadFileBytes(shared_ / "upo.xml"), kUpoBytes);
  EXPECT_EQ(testgw::ReadFileBytes(victim_), kVictimContent);
}

// The folder the user named is the one written to, even when its path leads elsewhere by then.
TEST_F(SaveInFolderTest, FolderStaysTheOneOpenedWhenItsPathIsTakenOver) {
  const OutputFolder folder(shared_.string());
  const fs::path moved = temp_.Path() / "moved";
  fs::rename(shared_, moved);
  fs::create_directory_symlink(temp_.Path(), shared_);
  document_.SaveToFile(folder.Entry("upo.xml"));
  EXPECT_THAT(FolderEntries(moved), ElementsAre("upo.xml"));
  EXPECT_THAT(FolderEntries(temp_.Path()), ElementsAre("moved", "shared"));
}

TEST_F(SaveInFolderTest, FolderIsMadeWhenMissingAndANameOutsideItIsRefused) {
  const OutputFolder folder((shared_ / "a" / "b").string());
  EXPECT_EQ(MessageOf([&] { document_.SaveToFile(folder.Entry("../upo.xml")); }),
            "../upo.xml: Invalid argument");
  EXPECT_EQ(MessageOf([&] { document_.SaveToFile(folder.Entry("..")); }), "..: Invalid argument");
  document_.SaveToFile(folder.Entry("upo.xml"));
  EXPECT_THAT(FolderEntries(shared_ / "a" / "b"), ElementsAre("upo.xml"));
  EXPECT_THAT(FolderEntries(shared_ / "a"), ElementsAre("b"));
}

// A regular file under the name is replaced, and its folder entry with it: another name for the
// same file (a hard link someone made) keeps the old content.
TEST_F(SaveInFolderTest, RegularFileIsReplacedByANewOne) {
  testgw::WriteFileBytes(victim_, kVictimContent);
  const OutputFolder folder(shared_.string());
  fs::create_hard_link(victim_, shared_ / "upo.xml");
  document_.SaveToFile(folder.Entry("upo.xml"));
  EXPECT_EQ(testgw::ReadFileBytes(shared_ / "upo.xml"), document_.FileBytes());
  EXPECT_EQ(testgw::ReadFileBytes(victim_), kVictimContent);
  EXPECT_THAT(FolderEntries(shared_), ElementsAre("upo.xml"));
}

TEST_F(SaveInFolderTest, TargetWithoutAnyWriteBitIsNotReplaced) {
  const OutputFolder folder(shared_.string());
  testgw::WriteFileBytes(shared_ / "upo.xml", kVictimContent);
  ASSERT_EQ(::chmod((shared_ / "upo.xml").c_str(), 0444), 0);
  EXPECT_EQ(MessageOf([&] { document_.SaveToFile(folder.Entry("upo.xml")); }), "upo.xml: Permission denied");
  EXPECT_EQ(testgw::ReadFileBytes(shared_ / "upo.xml"), kVictimContent);
}

// The permissions of the file being written, and of the file that takes the target's place.
struct ModeCase {
  const char* name;
  bool inFolder;                 // a name the program made, or a file the user named
  std::optional<mode_t> target;  // the file replaced; none for a new one
  mode_t umask;
  mode_t whileWritten;
  mode_t finished;
};
void PrintTo(const ModeCase& row, std::ostream* out) { *out << row.name; }

class TemporaryModeTest : public testing::TestWithParam<ModeCase> {
 protected:
  testgw::TempFolder temp_{"upo-temporary-mode"};
};

// The file is created with the mode it is written with: no change of permissions is seen until it
// is complete, so nobody can open it while they are wider.
TEST_P(TemporaryModeTest, FileIsCreatedWithItsModeAndNeverWiderThanTheFinishedOne) {
  const ModeCase& row = GetParam();
  const fs::path target = temp_.Path() / "upo.xml";
  if (row.target) {
    testgw::WriteFileBytes(target, kVictimContent);
    ASSERT_EQ(::chmod(target.c_str(), *row.target), 0);
  }
  const ScopedUmask umask(row.umask);
  const OutputFolder folder(temp_.Path().string());
  const AttributeChanges changes(temp_.Path());
  std::optional<ReplacingFile> file;
  if (row.inFolder) {
    file.emplace(folder.Entry("upo.xml"));
  } else {
    file.emplace(target.string());
  }
  ASSERT_TRUE(file->Write(kUpoBytes));
  const fs::path temporary = TemporaryIn(temp_.Path());

  EXPECT_THAT(changes.Names(), testing::IsEmpty());
  EXPECT_EQ(ModeOf(temporary), row.whileWritten);
  file->Commit();
  EXPECT_EQ(ModeOf(target), row.finished);
  EXPECT_EQ(testgw::ReadFileBytes(target), kUpoBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TemporaryModeTest,
    testing::Values(
        ModeCase{"NamedNew", false, std::nullopt, 022, 0644, 0644},
        ModeCase{"NamedNewPrivateUmask", false, std::nullopt, 077, 0600, 0600},
        ModeCase{"NamedPrivate", false, 0600, 022, 0600, 0600},
        ModeCase{"NamedGroupReadable", false, 0640, 0, 0640, 0640},
        // The umask narrows it while it is written; the target's own mode comes once it is complete.
        ModeCase{"NamedNarrowedByUmask", false, 0664, 027, 0640, 0664},
        ModeCase{"NamedSetGroupId", false, 02660, 0, 0660, 02660},
        ModeCase{"FolderNew", true, std::nullopt, 022, 0644, 0644},
        ModeCase{"FolderPrivate", true, 0600, 022, 0600, 0600},
        // Whoever put the file there cannot make the UPO wider than a new file, nor executable.
        ModeCase{"FolderWritableByAll", true, 0666, 022, 0644, 0644},
        ModeCase{"FolderExecutableSetUserId", true, 04777, 0, 0666, 0666}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace app
