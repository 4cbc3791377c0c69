#include <sys/resource.h>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "app/upo_document/crlf_lines.h"
#include "app/upo_document/upo_document.h"
#include "gateway/base/errors.h"
#include "tests/upo_document/message_of.h"
#include "tests/upo_document/temp_folder.h"
#include "tests/upo_document/upo_samples.h"

namespace app {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr const char* kOldContent = "the previous UPO, which must survive a failed save";

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class UpoSaveTest : public testing::Test {
 protected:
  void SetUp() override { LoadUpo(document_, upo_test::SignedUpo()); }

  UpoDocument document_;
  upo_test::TempFolder folder_;
};

TEST_F(UpoSaveTest, FileHoldsTheShownTextAsUtf8BytesBehindTheDeclaration) {
  const std::string path = folder_ / "upo.xml";
  document_.SaveToFile(path);
  const std::string bytes = upo_test::ReadBytes(path);
  EXPECT_THAT(bytes, StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ds:Signature "));
  EXPECT_THAT(bytes, HasSubstr("Zaż\xC3\xB3\xC5\x82\xC4\x87 G\xC4\x99\xC5\x9Bl\xC4\x85"));
  EXPECT_THAT(bytes, Not(HasSubstr("&#")));
  // The memo and the file show the same document; only the line breaks differ.
  EXPECT_EQ(JoinedCrLfLines(bytes), document_.XML());
  EXPECT_THAT(FolderEntries(folder_.Path()), ElementsAre("upo.xml"));
  EXPECT_EQ(document_.FileBytes(), bytes);
}

TEST_F(UpoSaveTest, ReplacesAnExistingFileKeepingItsPermissions) {
  const std::string path = folder_ / "upo.xml";
  upo_test::WriteBytes(path, kOldContent);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  document_.SaveToFile(path);
  EXPECT_EQ(JoinedCrLfLines(upo_test::ReadBytes(path)), document_.XML());
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_THAT(FolderEntries(folder_.Path()), ElementsAre("upo.xml"));
}

TEST_F(UpoSaveTest, MissingFolderGivesTheSystemsDescriptionWithoutFullStop) {
  EXPECT_EQ(MessageOf([&] { document_.SaveToFile(folder_ / "missing/upo.xml"); }),
            "No such file or directory");
  EXPECT_TRUE(document_.Active());
}

TEST_F(UpoSaveTest, FolderAsTargetIsRefusedAndLeftAsItWas) {
  const std::string target = folder_ / "taken";
  std::filesystem::create_directory(target);
  upo_test::WriteBytes(target + "/inside.txt", kOldContent);
  EXPECT_EQ(MessageOf([&] { document_.SaveToFile(target); }), "Is a directory");
  EXPECT_EQ(upo_test::ReadBytes(target + "/inside.txt"), kOldContent);
  EXPECT_THAT(FolderEntries(folder_.Path()), ElementsAre("taken"));
}

// Makes writes beyond `limit` bytes fail with EFBIG (instead of killing the process) while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit lowered = previous_;
    lowered.rlim_cur = limit;
    active_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    if (active_) ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool Active() const { return active_; }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
  bool active_ = false;
};

TEST_F(UpoSaveTest, FailedWriteKeepsTheOldFileAndLeavesNothingHalfWritten) {
  constexpr rlim_t kLimit = 1024;
  const std::string path = folder_ / "upo.xml";
  upo_test::WriteBytes(path, kOldContent);
  std::string message;
  {
    FileSizeLimit limit(kLimit);
    ASSERT_TRUE(limit.Active());
    message = MessageOf([&] { document_.SaveToFile(path); });
  }
  EXPECT_EQ(message, "File too large");
  EXPECT_EQ(upo_test::ReadBytes(path), kOldContent);
  EXPECT_THAT(FolderEntries(folder_.Path()), ElementsAre("upo.xml"));
  // The document is unchanged and can be saved again.
  EXPECT_TRUE(document_.Active());
  document_.SaveToFile(path);
  EXPECT_EQ(JoinedCrLfLines(upo_test::ReadBytes(path)), document_.XML());
}

// Before the load sequence names UTF-8, the file is written in the encoding that the received
// declaration names.
TEST(UpoSaveEncodingTest, FileUsesTheEncodingItsDeclarationNames) {
  upo_test::TempFolder folder;
  UpoDocument document;
  document.SetXML("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a>ż€</a>");
  document.SetActive(true);
  const std::string path = folder / "upo.xml";
  document.SaveToFile(path);
  // ż is one byte in ISO 8859-2; the euro sign has none and becomes a character reference.
  EXPECT_EQ(upo_test::ReadBytes(path),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<a>\xBF&#8364;</a>\n");

  document.SetEncoding("no-such-encoding");
  EXPECT_EQ(MessageOf([&] { document.SaveToFile(path); }), "Unsupported encoding \"no-such-encoding\"");
}

}  // namespace
}  // namespace app
