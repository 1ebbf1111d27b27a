// Strings in arrays and PL/SQL tables reach the server whole: the client
// steps through the elements by the size they are bound with, so the
// elements must lie that far apart whatever the session's string limit and
// character width were when the values were set.
#include <gtest/gtest.h>

#include "tests/oracle/QueryTestSupport.h"

namespace {

using namespace Oracle;

class StringArrays : public QueryWorld {
 protected:
  // The titles the table holds, in order, "|" between them.
  String Titles() {
    TOracleQuery select(nullptr);
    select.SetSession(session_.get());
    select.SQL()->SetText("select title from words order by id");
    select.Execute();
    String titles;
    for (; !select.Eof(); select.Next())
      titles += (titles.empty() ? "" : "|") + select.FieldAsString(0);
    return titles;
  }
  static Variant Words() { return VarArrayOf({Variant("one"), Variant("two"), Variant("three")}); }
  void InsertWords(TOracleQuery& insert) {
    insert.SQL()->SetText("insert into words values (:id, :title)");
    insert.DeclareVariable("id", otInteger);
    insert.DeclareVariable("title", otString);
    insert.SetVariable("id", VarArrayOf({Variant(1), Variant(2), Variant(3)}));
    insert.SetVariable("title", Words());
  }
};

INSTANTIATE_TEST_SUITE_P(Generations, StringArrays, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OCI7" : "OCI8"; });

TEST_P(StringArrays, ATableOfLongStringsGoesInAndComesBackWhole) {
  const String block = "begin pkg.words(:words); end;";
  const String long_word(4500, 'w');
  Rule(block + "\n", "table WORDS ten|\\N|" + long_word + "\n");
  Text(block);
  query_->DeclareVariable("words", otString);
  query_->DeclarePLSQLTable("words", 3, 5000);  // PL/SQL takes up to 32767 bytes
  query_->SetVariable("words", VarArrayOf({Variant("one"), Variant("two")}));
  query_->Execute();
  EXPECT_EQ(LoggedBinds(int(StatementLog().size()) - 1), "WORDS=one|two\n");
  const Variant words = query_->GetVariable("words");
  ASSERT_EQ(VarArrayHighBound(words, 1), 2);
  EXPECT_EQ(VarArrayGet(words, {0}).AsString(), "ten");
  EXPECT_TRUE(VarArrayGet(words, {1}).IsEmpty());
  EXPECT_EQ(VarArrayGet(words, {2}).AsString(), long_word);

  // A value longer than SQL's limit goes in whole too.
  const String word(4050, 'v');
  query_->SetVariable("words", VarArrayOf({Variant("a"), Variant(word)}));
  query_->Execute();
  EXPECT_EQ(LoggedBinds(int(StatementLog().size()) - 1), "WORDS=a|" + word + "\n");
}

// Values set while logged off, for every width setting: a width the
// session detects only at logon, or one the query learns from the session it
// is given later, narrows the bound elements.
TEST_P(StringArrays, ArraysSetBeforeTheWidthIsKnownReachTheServer) {
  const struct {
    TBytesPerCharacterOption option;
    int server;
  } widths[] = {{bcAutoDetect, 1}, {bcAutoDetect, 2}, {bcAutoDetect, 3}, {bcAutoDetect, 4},
                {bc1Byte, 1},      {bc2Bytes, 2},     {bc3Bytes, 3},     {bc4Bytes, 4}};
  Fixture("create table words (id number(5), title varchar2(10));\n");
  for (const auto& width : widths) {
    SCOPED_TRACE(testing::Message()
                 << "option " << int(width.option) << ", server " << width.server);
    SetCharacterWidth(width.server);
    auto session = Scott(GetParam());
    session->SetBytesPerCharacter(width.option);
    TOracleQuery insert(nullptr);
    insert.SetSession(session.get());
    InsertWords(insert);
    session->LogOn();
    insert.Execute();
    session->Commit();
    EXPECT_EQ(Titles(), "one|two|three");
    Fixture("delete from words;\n");
  }
}

TEST_P(StringArrays, AnArraySetOnOneSessionRunsOnAnotherOfAnotherWidth) {
  Fixture("create table words (id number(5), title varchar2(10));\n");
  SetCharacterWidth(3);
  auto narrow = Scott(GetParam());
  narrow->SetBytesPerCharacter(bcAutoDetect);
  narrow->LogOn();
  TOracleQuery insert(nullptr);
  insert.SetSession(session_.get());  // one byte per character
  InsertWords(insert);
  insert.SetSession(narrow.get());
  insert.Execute();
  narrow->Commit();
  EXPECT_EQ(Titles(), "one|two|three");
}

// An array read back keeps the low bound it was set with.
TEST_P(StringArrays, AnArrayKeepsItsLowBound) {
  Variant words = VarArrayCreate({5, 7}, varVariant);
  for (Integer i = 5; i <= 7; ++i) VarArrayPut(words, Variant("w" + IntToStr(i)), {i});
  query_->DeclareVariable("words", otString);
  query_->SetVariable("words", words);
  Variant back = query_->GetVariable("words");
  ASSERT_EQ(VarArrayLowBound(back, 1), 5);
  ASSERT_EQ(VarArrayHighBound(back, 1), 7);
  EXPECT_EQ(VarArrayGet(back, {6}).AsString(), "w6");
  query_->DeclareVariable("table", otString);
  query_->DeclarePLSQLTable("table", 5, 10);
  query_->SetVariable("table", words);
  back = query_->GetVariable("table");
  EXPECT_EQ(VarArrayLowBound(back, 1), 5);
  EXPECT_EQ(VarArrayGet(back, {7}).AsString(), "w7");
  // A single value starts again from 0.
  query_->SetVariable("words", "one");
  query_->SetVariable("words", VarArrayOf({Variant("a"), Variant("b")}));
  EXPECT_EQ(VarArrayLowBound(query_->GetVariable("words"), 1), 0);
}

}  // namespace
