/*
 * Feeds header text straight to the two parsers, with no gateway or connection involved. A status
 * line is split into its code and reason, and a Content-Type value is searched for a multipart
 * boundary. Neither parser raises on the unusable input tried here: the first gives an empty
 * result, the second an empty string.
 */
#include "gateway/typed_transport/answer_headers.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusLineTest, ReasonPhraseIsTheRestOfTheLineAndMayBeMissing) {
  auto withReason = gate::ParseStatusLine("HTTP/1.1 404 Not Found Here");
  ASSERT_TRUE(withReason);
  EXPECT_EQ(withReason->code, 404);
  EXPECT_EQ(withReason->reason, "Not Found Here");

  auto bare = gate::ParseStatusLine("HTTP/1.0 503");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->code, 503);
  EXPECT_EQ(bare->reason, "");

  // A code of two digits is refused just like a line of another kind, so 20 is never taken for a
  // status.
  EXPECT_FALSE(gate::ParseStatusLine("Content-Type: text/xml"));
  EXPECT_FALSE(gate::ParseStatusLine("HTTP/1.1 20"));
}

struct BoundaryCase {
  const char* contentType;
  const char* boundary;
};

class MultipartBoundaryTest : public testing::TestWithParam<BoundaryCase> {};

TEST_P(MultipartBoundaryTest, TakesTheBoundaryOnlyFromMultipartRelated) {
  EXPECT_EQ(gate::MultipartBoundaryOf(GetParam().contentType), GetParam().boundary);
}

INSTANTIATE_TEST_SUITE_P(
    ContentTypes, MultipartBoundaryTest,
    testing::Values(BoundaryCase{"multipart/related; type=\"text/xml\"; boundary=\"MIME_b-1\"; start=x",
                                 "MIME_b-1"},
                    BoundaryCase{"Multipart/Related;boundary=plain", "plain"},
                    BoundaryCase{"multipart/related; type=text/xml", ""},
                    BoundaryCase{"multipart/mixed; boundary=other", ""},
                    BoundaryCase{"text/xml; boundary=none", ""}));

}  // namespace
