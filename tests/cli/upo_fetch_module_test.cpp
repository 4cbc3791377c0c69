// upo-fetch's loadable modules: the renderer and the signature check are not linked in, and a
// run that needs one it cannot load says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/upo_fetch_fixture.h"
#include "tests/support/signed_upo.h"

namespace {

using namespace upofetchtest;

// Linked in, their libraries would cost every run their start-up; they are loaded instead. The
// archive's database too: only a run that records loads it.
TEST(UpoFetchModules, ProgramLinksNeitherTheRendererNorTheSignatureCheckNorADatabase) {
  const auto dynamic = testproc::Run("/usr/bin/readelf", {"--dynamic", UPO_FETCH_PATH});
  ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err;
  ASSERT_NE(dynamic.out.find("(NEEDED)"), std::string::npos);
  for (const char* library : {"libcairo", "libpango", "libglib", "libfontconfig", "libharfbuzz", "libQt",
                              "libxmlsec1", "libxslt", "libsqlite3", "libpq"}) {
    EXPECT_EQ(dynamic.out.find(library), std::string::npos) << library;
  }
}

struct MissingModuleCase {
  const char* name;
  // %UPO% is a signed UPO file, %OUT% a file to write, %URL% and %CA% the test gateway's.
  std::vector<std::string> args;
  const char* complaint;
};
void PrintTo(const MissingModuleCase& entry, std::ostream* out) { *out << entry.name; }

class UpoFetchWithoutModules : public UpoFetchTest, public testing::WithParamInterface<MissingModuleCase> {
 protected:
  // A copy of the program in a folder with no modules beside it.
  std::string LonelyProgram() {
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    const fs::path program = bin / "upo-fetch";
    fs::copy_file(UPO_FETCH_PATH, program);
    fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
    return program.string();
  }
  std::vector<std::string> Arguments() {
    const std::vector<std::pair<std::string, std::string>> values = {
        {"%UPO%", (dir / "upo.xml").string()},
        {"%OUT%", (dir / "out").string()},
        {"%URL%", gateway.Url()},
        {"%CA%", testgw::TestPki::Get().rootCaFile}};
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args) {
      const auto value =
          std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == arg; });
      if (value != values.end()) arg = value->second;
    }
    return args;
  }
};

TEST_P(UpoFetchWithoutModules, SaysWhichCannotBeLoadedAndWhyInOneLine) {
  std::ofstream(dir / "upo.xml") << testgw::UpoSigningPki::Get().SignedUpo();
  const auto run = testproc::Run(LonelyProgram(), Arguments());
  EXPECT_EQ(run.exitCode, 1);
  const std::string complaint = std::string("upo-fetch: ") + GetParam().complaint + " cannot be loaded: ";
  EXPECT_EQ(run.err.rfind(complaint, 0), 0u) << run.err;
  // The reason is the loader's, naming the module it looked for.
  EXPECT_NE(run.err.find(".so"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_FALSE(fs::exists(dir / "out"));
  EXPECT_EQ(gateway.Connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, UpoFetchWithoutModules,
    testing::Values(
        MissingModuleCase{"PdfFrom", {"--pdf-from", "%UPO%", "--pdf", "%OUT%"}, "the PDF renderer"},
        MissingModuleCase{"VerifyFile", {"--verify-file", "%UPO%"}, "the signature checker"},
        MissingModuleCase{"Verify",
                          {"--url", "%URL%", "--cafile", "%CA%", "--verify", "--out", "%OUT%", "REF-1"},
                          "the signature checker"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
