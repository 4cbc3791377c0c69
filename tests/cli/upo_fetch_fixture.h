/*
 * Runs upo-fetch as a child process against a gateway inside the test and takes its output apart.
 * A test queues replies on the gateway, then calls Fetch, which goes through FetchWith to the
 * process runner and returns the exit code and output. The replies must be queued first, because
 * the call returns after the run has ended. Files go under dir, the fixture's own temporary
 * folder.
 */
#pragma once
// upo-fetch run as a process against the local TLS gateway: the fixture its tests share.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_gateway.h"

namespace upofetchtest {

namespace fs = std::filesystem;
using testgw::Reaction;

inline std::string ReadFile(const fs::path& path) { return testgw::ReadFileBytes(path.string()); }

class UpoFetchTest : public testing::Test {
 protected:
  // The test gateway's URL and trust file, unless `args` names its own.
  testproc::ProcessResult Fetch(std::vector<std::string> args,
                                testproc::StdoutTarget stdoutTarget = testproc::StdoutTarget::Collected) {
    return FetchWith(std::move(args), testproc::RunOptions{.stdoutTarget = stdoutTarget});
  }
  testproc::ProcessResult FetchWith(std::vector<std::string> args, const testproc::RunOptions& options) {
    std::vector<std::string> all;
    // Matches a whole argument, so an option written as "--url=..." is not recognised and the
    // default is added as well.
    auto given = [&](const char* option) {
      return std::find(args.begin(), args.end(), option) != args.end();
    };
    if (!given("--url")) all.insert(all.end(), {"--url", gateway.Url()});
    if (!given("--cafile")) all.insert(all.end(), {"--cafile", testgw::TestPki::Get().rootCaFile});
    all.insert(all.end(), args.begin(), args.end());
    return testproc::Run(UPO_FETCH_PATH, all, options);
  }

  std::vector<nlohmann::json> JsonLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    // A line that is not JSON makes parse throw and fails the test. Empty output gives no lines.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  testgw::TestGateway gateway;
  // Must stay declared above dir, which refers to the path it holds.
  testgw::TempFolder temp{"upo-fetch-test"};
  const fs::path& dir = temp.Path();
};

}  // namespace upofetchtest
