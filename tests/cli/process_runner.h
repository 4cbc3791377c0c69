#pragma once
// Runs a program with arguments, collects its output, and stops it by its pid when it overruns.

#include <chrono>
#include <string>
#include <vector>

namespace testproc {

struct ProcessResult {
  int exitCode = -1;  // -1 when it had to be killed
  std::string out;
  std::string err;
};

ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                  std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace testproc
