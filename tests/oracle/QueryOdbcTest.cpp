// A query on a session connected through an ODBC source: the source keeps
// its binds with the cursor, so a change of the variables closes it.
#include <gtest/gtest.h>

#include "tests/oracle/QueryTestSupport.h"

namespace {

using namespace Oracle;

class OdbcQueries : public QueryWorld {
 protected:
  void SetUp() override {
    QueryWorld::SetUp();
    session_->LogOff();
    session_->SetLogonDatabase("ODBC:orcl");
    session_->LogOn();
    ASSERT_TRUE(session_->IsODBC());
  }
  // Runs the select, whose cursor then holds its description.
  void RunSelect() {
    Text("select title from cds where id = :id");
    query_->ClearVariables();
    query_->DeclareVariable("id", otInteger);
    query_->SetVariable("id", 1);
    query_->Execute();
    ASSERT_EQ(query_->FieldCount(), 1);
  }
};

INSTANTIATE_TEST_SUITE_P(Generations, OdbcQueries, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OCI7" : "OCI8"; });

TEST_P(OdbcQueries, DeclaringDeletingOrClearingVariablesClosesTheCursor) {
  const std::function<void()> changes[] = {
      [&] { query_->DeclareVariable("other", otString); },
      [&] { query_->DeleteVariable("id"); },
      [&] { query_->ClearVariables(); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    RunSelect();
    changes[i]();
    EXPECT_EQ(query_->FieldCount(), 0);  // closed: the description went with it
  }
  // Elsewhere the cursor stays open.
  session_->LogOff();
  session_->SetLogonDatabase("orcl");
  session_->LogOn();
  RunSelect();
  query_->DeclareVariable("other", otString);
  EXPECT_EQ(query_->FieldCount(), 1);
}

}  // namespace
