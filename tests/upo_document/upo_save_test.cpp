#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include "app/upo_document/crlf_lines.h"
#include "app/upo_document/upo_document.h"
#include "gateway/base/errors.h"
#include "tests/support/file_bytes.h"
#include "tests/support/sample_upo.h"
#include "tests/support/temp_folder.h"
#include "tests/upo_document/message_of.h"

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
  void SetUp() override { LoadUpo(document_, testgw::SampleUpo(testgw::UpoShape{.lineBreak = "\r\n"})); }

  UpoDocument document_;
  testgw::TempFolder folder_;
};

TEST_F(UpoSaveTest, FileHoldsTheShownTextAsUtf8BytesBehindTheDeclaration) {
  const std::string path = folder_ / "upo.xml";
  document_.SaveToFile(path);
  const std::string bytes = testgw::ReadFileBytes(path);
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
  testgw::WriteFileBytes(path, kOldContent);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  document_.SaveToFile(path);
  EXPECT_EQ(JoinedCrLfLines(testgw::ReadFileBytes(path)), document_.XML());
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
  testgw::WriteFileBytes(target + "/inside.txt", kOldContent);
  EXPECT_EQ(MessageOf([&] { document_.SaveToFile(target); }), "Is a directory");
  EXPECT_EQ(testgw::ReadFileBytes(target + "/inside.txt"), kOldContent);
  EXPECT_THAT(FolderEntries(folder_.Path()), ElementsAre("taken"));
}

struct TargetModeCase {
  const char* name;
  mode_t mode;
  bool replaced;
};

class UpoSaveTargetModeTest : public UpoSaveTest, public testing::WithParamInterface<TargetModeCase> {};

// The tests run as root, who may write any file: the mode bits alone must keep the old one.
TEST_P(UpoSaveTargetModeTest, IsReplacedOnlyWhenSomeWriteBitIsSet) {
  const std::string path = folder_ / "upo.xml";
  testgw::WriteFileBytes(path, kOldContent);
  ASSERT_EQ(::chmod(path.c_str(), GetParam().mode), 0);
  const std::string message = MessageOf([&] { document_.SaveToFile(path); });
  if (GetParam().replaced) {
    EXPECT_EQ(message, "(nothing raised)");
    EXPECT_EQ(JoinedCrLfLines(testgw::ReadFileBytes(path)), document_.XML());
  } else {
    EXPECT_EQ(message, "Permission denied");
    EXPECT_EQ(testgw::ReadFileBytes(path), kOldContent);
  }
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, GetParam().mode);
  EXPECT_THAT(FolderEntries(folder_.Path()), ElementsAre("upo.xml"));
  EXPECT_TRUE(document_.Active());
}

INSTANTIATE_TEST_SUITE_P(Modes, UpoSaveTargetModeTest,
                         testing::Values(TargetModeCase{"ReadOnlyForAll", 0444, false},
                                         TargetModeCase{"NoPermissionAtAll", 0, false},
                                         TargetModeCase{"WritableByGroupOnly", 0464, true},
                                         TargetModeCase{"WritableButNotReadable", 0200, true}),
                         [](const testing::TestParamInfo<TargetModeCase>& row) { return row.param.name; });

// A FIFO is written into, not replaced: whoever reads it gets the file, and it stays a FIFO. The
// test reads its own end without blocking, so the UPO must fit in the pipe's buffer.
TEST_F(UpoSaveTest, FifoIsWrittenInPlace) {
  const std::string path = folder_ / "upo.fifo";
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::string expected = document_.FileBytes();
  ASSERT_LT(expected.size(), static_cast<std::size_t>(::fcntl(reader, F_GETPIPE_SZ)));

  document_.SaveToFile(path);

  std::string received;
  std::array<char, 4096> buffer{};
  for (ssize_t n; (n = ::read(reader, buffer.data(), buffer.size())) > 0;) {
    received.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(reader);
  EXPECT_EQ(received, expected);
  struct stat status {};
  ASSERT_EQ(::lstat(path.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_THAT(FolderEntries(folder_.Path()), ElementsAre("upo.fifo"));
}

TEST_F(UpoSaveTest, ReadOnlyFifoIsRefusedBeforeAnythingIsWritten) {
  const std::string path = folder_ / "upo.fifo";
  ASSERT_EQ(::mkfifo(path.c_str(), 0444), 0);
  // The reader keeps a wrongly accepted save from waiting for one, and sees what it wrote.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(MessageOf([&] { document_.SaveToFile(path); }), "Permission denied");
  std::array<char, 16> buffer{};
  EXPECT_EQ(::read(reader, buffer.data(), buffer.size()), 0);
  ::close(reader);
}

TEST_F(UpoSaveTest, SymbolicLinkStaysAndTheFileItLeadsToIsReplaced) {
  std::filesystem::create_directory(folder_ / "real");
  const std::string file = folder_ / "real/upo.xml";
  const std::string link = folder_ / "link.xml";
  testgw::WriteFileBytes(file, kOldContent);
  std::filesystem::create_symlink(file, link);
  document_.SaveToFile(link);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(JoinedCrLfLines(testgw::ReadFileBytes(file)), document_.XML());
  EXPECT_THAT(FolderEntries(folder_ / "real"), ElementsAre("upo.xml"));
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
  testgw::WriteFileBytes(path, kOldContent);
  std::string message;
  {
    FileSizeLimit limit(kLimit);
    ASSERT_TRUE(limit.Active());
    message = MessageOf([&] { document_.SaveToFile(path); });
  }
  EXPECT_EQ(message, "File too large");
  EXPECT_EQ(testgw::ReadFileBytes(path), kOldContent);
  EXPECT_THAT(FolderEntries(folder_.Path()), ElementsAre("upo.xml"));
  // The document is unchanged and can be saved again.
  EXPECT_TRUE(document_.Active());
  document_.SaveToFile(path);
  EXPECT_EQ(JoinedCrLfLines(testgw::ReadFileBytes(path)), document_.XML());
}

// Before the load sequence names UTF-8, the file is written in the encoding that the received
// declaration names.
TEST(UpoSaveEncodingTest, FileUsesTheEncodingItsDeclarationNames) {
  testgw::TempFolder folder;
  UpoDocument document;
  document.SetXML("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a>ż€</a>");
  document.SetActive(true);
  const std::string path = folder / "upo.xml";
  document.SaveToFile(path);
  // ż is one byte in ISO 8859-2; the euro sign has none and becomes a character reference.
  EXPECT_EQ(testgw::ReadFileBytes(path),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<a>\xBF&#8364;</a>\n");

  document.SetEncoding("no-such-encoding");
  EXPECT_EQ(MessageOf([&] { document.SaveToFile(path); }), "Unsupported encoding \"no-such-encoding\"");
}

}  // namespace
}  // namespace app
