// An unknown name in a statement is reported where it stands: the server
// gives its offset with the error, and the query turns that into a line and
// a column of the text.
#include <gtest/gtest.h>

#include "tests/oracle/QueryTestSupport.h"

namespace {

using ParseErrors = QueryWorld;

INSTANTIATE_TEST_SUITE_P(Generations, ParseErrors, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OCI7" : "OCI8"; });

TEST_P(ParseErrors, AnUnknownNameGivesItsLineAndColumn) {
  const struct {
    const char* text;
    Integer code, line, column;
  } cases[] = {
      {"select title,\n  nope\nfrom cds", 904, 2, 3},
      {"select cds.nope\nfrom cds", 904, 1, 8},
      {"select title from cds\nwhere  bogus = 1", 904, 2, 8},
      {"select title\nfrom cds, nothere", 942, 2, 11},
      {"update cds set\n  title = 'x'\n  where missing = 2", 904, 3, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Text(c.text);
    try {
      query_->Execute();
      FAIL() << "ran";
    } catch (const EOracleError& e) {
      EXPECT_EQ(e.ErrorCode, c.code) << e.Message();
    }
    EXPECT_EQ(query_->ErrorLine(), c.line);
    EXPECT_EQ(query_->ErrorPosition(), c.column);
  }
}

}  // namespace
