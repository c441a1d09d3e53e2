/*
 * Runs the program with --version and expects one exact line on stdout, with the version the build
 * supplies.
 */
#include <gtest/gtest.h>

#include "ToolRunner.h"

namespace orvelle::cli {
namespace {

TEST(VersionTest, PrintsTheProjectVersion) {
  const testing::ToolResult r = testing::RunTool({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "orvelle-fit " ORVELLE_EXPECTED_VERSION "\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace orvelle::cli
