// Which of the gateway's status texts mean that the answer is not final yet.

#include "gateway/contract/gate_status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The status is kept as text because the function judges the text, so odd spellings can be tried
// as well.
struct StatusCase {
  std::string status;
  bool stillProcessing;
};

class StillProcessing : public testing::TestWithParam<StatusCase> {};

TEST_P(StillProcessing, OnlyTheGatewaysNotFinalStatusesAre) {
  EXPECT_EQ(gate::gate_status::IsStillProcessing(GetParam().status), GetParam().stillProcessing);
}

// 300 and 304 mark the edges of the 301 to 303 group. "0102" and " 301" show that the text is
// compared as it stands, neither trimmed nor read as a number. Test names use the index because
// "?" and the empty text are not allowed in them.
INSTANTIATE_TEST_SUITE_P(Statuses, StillProcessing,
                         testing::Values(StatusCase{"102", true}, StatusCase{"301", true},
                                         StatusCase{"302", true}, StatusCase{"303", true},
                                         StatusCase{"200", false}, StatusCase{"300", false},
                                         StatusCase{"304", false}, StatusCase{"0102", false},
                                         StatusCase{" 301", false}, StatusCase{"?", false},
                                         StatusCase{"", false}),
                         [](const auto& param) { return "S" + std::to_string(param.index); });

}  // namespace
