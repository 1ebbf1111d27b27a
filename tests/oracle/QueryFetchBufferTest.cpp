// The select list as the client describes it, and buffers that take the
// values whole: unconstrained numbers are floating-point numbers, text is
// sized for the client's character set, and a value the client still cuts
// to its buffer is an error, not a shorter value.
#include <gtest/gtest.h>

#include "tests/oracle/QueryTestSupport.h"

namespace {

using namespace Oracle;

using FetchBuffers = QueryWorld;

INSTANTIATE_TEST_SUITE_P(Generations, FetchBuffers, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OCI7" : "OCI8"; });

TEST_P(FetchBuffers, UnconstrainedNumbersAndComputedNumbersAreFloats) {
  Text("select whole, count(*) from cds group by whole");
  query_->Execute();
  for (Integer i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(query_->FieldPrecision(i), 0);
    EXPECT_EQ(query_->FieldScale(i), -127);
    EXPECT_EQ(query_->FieldType(i), otFloat);
  }
  // Below the precision of a float they are text wide enough for any.
  session_->Preferences()->SetFloatPrecision(10);
  query_->Close();
  Text("select count(*) from cds");
  query_->Execute();
  EXPECT_EQ(query_->FieldType(0), otString);
  EXPECT_EQ(query_->FieldSize(0), 172);
  EXPECT_EQ(query_->FieldAsString(0), "2");
}

TEST_P(FetchBuffers, TextIsSizedForTheClientsCharacterSet) {
  // Five characters of a VARCHAR2(5) take ten bytes in UTF-8.
  const String wide = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  Rule("select t from wide\n", "columns T 1 5\nrow " + wide + "\n");
  SetCharacterWidth(2);
  session_->SetBytesPerCharacter(bcAutoDetect);
  Text("select t from wide");
  query_->Execute();
  EXPECT_EQ(query_->FieldAsString(0), wide);
}

TEST_P(FetchBuffers, AValueTheClientCutsRaises) {
  // The session is told one byte per character while the client's set
  // takes two: the buffer holds half the value.
  const String wide = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  Rule("select t from wide\n", "columns T 1 5\nrow " + wide + "\n");
  Rule("select t from wider\n", "columns T 1 5\nrow abc\nrow " + wide + "\n");
  SetCharacterWidth(2);
  int after = 0;
  query_->AfterQuery = [&](TOracleQuery*) { ++after; };
  Text("select t from wide");
  try {
    query_->Execute();
    FAIL() << "the value was cut without an error";
  } catch (const EOracleError& e) {
    EXPECT_EQ(e.ErrorCode, 1406);
  }
  // In a later block too, and the rows before it are read.
  query_->SetReadBuffer(1);
  Text("select t from wider");
  query_->Execute();
  EXPECT_EQ(query_->FieldAsString(0), "abc");
  try {
    query_->Next();
    FAIL() << "the value was cut without an error";
  } catch (const EOracleError& e) {
    EXPECT_EQ(e.ErrorCode, 1406);
  }
  EXPECT_TRUE(query_->Eof());
}

}  // namespace
