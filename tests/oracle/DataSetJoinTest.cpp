// An Oracle dataset over a join: refreshing and locking a record through
// the query, query by example and the count of hits must send statements
// the server takes, naming the updating table and its columns as the
// server resolves them, whatever aliases the query uses or leaves out.
#include <gtest/gtest.h>

#include "tests/oracle/DataSetWriteTestSupport.h"

namespace {

using namespace Oracle;

class JoinWorld : public DataSetWriteWorld {
 protected:
  void SetUp() override {
    DataSetWriteWorld::SetUp();
    // The departments are stored in another order than their numbers, so
    // that a department's row number is never its staff member's.
    Fixture(
        "create table staff (id number(5) primary key, name varchar2(20), dept number(3));\n"
        "create table depts (dept number(3) primary key, dname varchar2(20));\n"
        "insert into staff values (1, 'Ann', 10);\n"
        "insert into staff values (2, 'Bob', 20);\n"
        "insert into staff values (3, 'Cid', 10);\n"
        "insert into depts values (20, 'Stock');\n"
        "insert into depts values (10, 'Sales');\n");
  }
  void RefreshThroughQuery(TLockingModeOptions mode = lmNone) {
    data_set_->SetRefreshOptions({roBeforeEdit, roAllFields});
    data_set_->SetLockingMode(mode);
  }
  // Moves to the record of staff member `id`.
  void GoTo(int id) {
    for (data_set_->First(); !data_set_->Eof(); data_set_->Next())
      if (Field("ID")->AsInteger() == id) return;
    FAIL() << "no record " << id;
  }
  String StaffSeen(int id) { return Seen("select name from staff where id = " + IntToStr(id)); }
  bool OtherCanLockStaff(int id) {
    try {
      Other("select id from staff where id = " + IntToStr(id) + " for update nowait", false);
    } catch (const EOracleError& e) {
      if (e.ErrorCode == 54) return false;
      throw;
    }
    other_->Rollback();
    return true;
  }
  Integer Hits(const char* field, const String& value) {
    data_set_->SetQBEMode(true);
    Field(field)->SetAsString(value);
    return data_set_->CountQueryHits();
  }
};

TEST_F(JoinWorld, ACommaJoinWithoutAliasesRefreshesAndLocksTheUpdatingTablesRow) {
  RefreshThroughQuery(lmLockImmediate);
  Open(
      "select staff.rowid, staff.*, depts.dname from staff, depts "
      "where staff.dept = depts.dept order by staff.id");
  GoTo(2);
  Other("update staff set name = 'Bob2' where id = 2");
  const std::size_t mark = LogSize();
  data_set_->Edit();
  EXPECT_EQ(Field("NAME")->AsString(), "Bob2");
  EXPECT_EQ(Field("DNAME")->AsString(), "Stock");
  const std::vector<String> selects = Only("select staff.rowid", mark);
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_NE(selects[0].find("(STAFF.rowid = :quelt__rowid)\nfor update of STAFF.ID nowait"),
            String::npos)
      << selects[0];
  EXPECT_FALSE(OtherCanLockStaff(2));
  EXPECT_TRUE(OtherCanLockStaff(1));
  Field("NAME")->SetAsString("Bob3");
  data_set_->Post();
  EXPECT_EQ(StaffSeen(2), "Bob3");
}

TEST_F(JoinWorld, AnAnsiJoinWithoutAliasesRefreshesByTheUpdatingTablesRowid) {
  RefreshThroughQuery();
  Open(
      "select staff.rowid, staff.id, staff.name, depts.dname from staff "
      "join depts on staff.dept = depts.dept order by staff.id");
  GoTo(3);
  Other("update staff set name = 'Cid2' where id = 3");
  const std::size_t mark = LogSize();
  data_set_->Edit();
  EXPECT_EQ(Field("NAME")->AsString(), "Cid2");
  const std::vector<String> selects = Only("select staff.rowid", mark);
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_NE(selects[0].find("where STAFF.rowid = :quelt__rowid"), String::npos) << selects[0];
  data_set_->Cancel();
}

TEST_F(JoinWorld, TheLockNamesAColumnOfTheUpdatingTableWhenAnotherTableComesFirst) {
  RefreshThroughQuery(lmLockImmediate);
  Open(
      "select d.dname, s.rowid, s.id, s.name from staff s, depts d "
      "where s.dept = d.dept order by s.id");
  GoTo(1);
  const std::size_t mark = LogSize();
  data_set_->Edit();
  const std::vector<String> selects = Only("select d.dname", mark);
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_NE(selects[0].find("for update of S.ID nowait"), String::npos) << selects[0];
  EXPECT_FALSE(OtherCanLockStaff(1));
  data_set_->Cancel();
  // The table is described once for the open, not for every lock.
  const std::size_t again = LogSize();
  data_set_->Edit();
  EXPECT_EQ(Only("select * from", again), std::vector<String>{});
  data_set_->Cancel();
}

// Query by example on columns whose names the server does not take in a
// condition as they stand.
struct QBENameCase {
  const char* sql;
  const char* field;
  const char* value;
  Integer hits;
};

class QBEOverJoin : public JoinWorld, public ::testing::WithParamInterface<QBENameCase> {};

TEST_P(QBEOverJoin, ConditionsNameTheColumnsExpression) {
  const QBENameCase& c = GetParam();
  Open(c.sql);
  EXPECT_EQ(Hits(c.field, c.value), c.hits);
}

const QBENameCase kQBENames[] = {
    // A select-list alias: the server wants the column it stands for.
    {"select rowid, id, name nm from staff order by id", "NM", "B*", 1},
    {"select rowid, id, upper(name) as loud from staff order by id", "LOUD", "ANN", 1},
    // An aggregate's alias in a grouped query: the aggregate itself.
    {"select dept, count(*) cnt from staff group by dept", "CNT", "2", 1},
    // A column of both tables of the join, brought by "alias.*".
    {"select s.*, d.dname from staff s, depts d where s.dept = d.dept", "DEPT", "10", 2},
    {"select s.name, d.dept from staff s, depts d where s.dept = d.dept", "DEPT", "20", 1},
};
INSTANTIATE_TEST_SUITE_P(Names, QBEOverJoin, ::testing::ValuesIn(kQBENames));

TEST_F(JoinWorld, ALimitedQueryIsCountedAndConditionedWithItsLimit) {
  data_set_->SetCountAllRecords(true);
  Open("select rowid, s.* from staff s order by id desc fetch first 2 rows only");
  EXPECT_EQ(data_set_->RecordCount(), 2);
  data_set_->Close();
  // Without an order the limit follows the condition directly.
  Open("select rowid, s.* from staff s where dept = 10 fetch first 5 rows only");
  EXPECT_EQ(Hits("NAME", "C*"), 1);
}

TEST_F(JoinWorld, AViewThatRefusesReturningRowidStillTakesTheInsert) {
  // The server's view refuses RETURNING ROWID; without it the insert runs.
  Rule("^insert into STAFFV[\\s\\S]*returning rowid",
       "error 22816 0 ORA-22816: unsupported feature with RETURNING clause\n", true);
  Rule("^insert into STAFFV", "rows 1\n", true);
  data_set_->SetUpdatingTable("staffv");
  Open("select rowid, s.id, s.name from staff s order by id");
  std::size_t mark = LogSize();
  data_set_->Append();
  Field("ID")->SetAsInteger(7);
  Field("NAME")->SetAsString("Eve");
  data_set_->Post();
  EXPECT_EQ(Only("insert", mark),
            (std::vector<String>{"insert into STAFFV\n (ID, NAME)\nvalues\n (:ID, :NAME)\n"
                                 "returning rowid into :quelt__rowid",
                                 "insert into STAFFV\n (ID, NAME)\nvalues\n (:ID, :NAME)"}));
  EXPECT_EQ(data_set_->State(), dsBrowse);
  // The next insert goes without the clause at once.
  mark = LogSize();
  data_set_->Append();
  Field("ID")->SetAsInteger(8);
  data_set_->Post();
  EXPECT_EQ(Only("insert", mark), std::vector<String>{"insert into STAFFV\n (ID)\nvalues\n (:ID)"});
}

TEST_F(JoinWorld, ALogicalRowidIsKeptWhole) {
  // An index-organised table's rows carry logical rowids, longer than 18.
  const String first = "*BAMAAJQCwQL+AAAAAAAAAAAAAAAAA1";
  const String second = "*BAMAAJQCwQL+AAAAAAAAAAAAAAAAA2";
  Rule("^select rowid, id, name from iot",
       "columns ROWID 104 40\ncolumns ID 2 22 5 0\ncolumns NAME 1 20\n"
       "row " +
           first + "|1|Ann\nrow " + second + "|2|Bob\n",
       true);
  Rule("^select \\* from IOT", "columns ID 2 22 5 0\ncolumns NAME 1 20\nrow 2|Bob\n", true);
  data_set_->SetRefreshOptions({roBeforeEdit});
  Open("select rowid, id, name from iot order by id");
  data_set_->Next();
  EXPECT_EQ(data_set_->CurrentRowId(), second);
  const std::size_t mark = LogSize();
  data_set_->Edit();
  EXPECT_EQ(Only("select * from IOT", mark),
            std::vector<String>{"select * from IOT where rowid = :quelt__rowid"});
  EXPECT_NE(LoggedBinds(int(mark)).find(second), String::npos) << LoggedBinds(int(mark));
  data_set_->Cancel();
}

TEST_F(JoinWorld, AHierarchicalQueryTakesItsConditionsBeforeTheHierarchy) {
  // The stand-in has no hierarchies: the server's answers are given.
  const String hierarchy = "start with boss is null connect by prior id = boss";
  Rule("^select rowid, id, name from staff",
       "columns ROWID 11 18\ncolumns ID 2 22 5 0\ncolumns NAME 1 20\n"
       "row AAAAAAAAEAAAAAAAAB|1|Ann\n",
       true);
  Rule("^select count", "columns N 2 22 10 0\nrow 1\n", true);
  data_set_->SetRefreshOptions({roBeforeEdit, roAllFields});
  Open("select rowid, id, name from staff " + hierarchy);
  std::size_t mark = LogSize();
  data_set_->Edit();
  EXPECT_EQ(Only("select rowid", mark), std::vector<String>{"select rowid, id, name from staff\n"
                                                            "where STAFF.rowid = :quelt__rowid\n" +
                                                            hierarchy});
  data_set_->Cancel();
  mark = LogSize();
  EXPECT_EQ(Hits("NAME", "Ann"), 1);
  EXPECT_EQ(Only("select count", mark),
            std::vector<String>{"select count(*) from (\nselect rowid, id, name from staff\n"
                                "WHERE name = 'Ann'\n" +
                                hierarchy + ")"});
}

TEST_F(JoinWorld, AKeyTheServerNamedIsTheProvidersKeyAndIndex) {
  // Both tables have unnamed (SYS_C...) primary keys.
  data_set_->SetUpdatingTable("staff");
  Open("select rowid, s.* from staff s order by id");
  EXPECT_EQ(data_set_->ProviderGetKeyFields(), "ID");
  const std::unique_ptr<TIndexDefs> indexes = data_set_->ProviderGetIndexDefs({ixPrimary});
  ASSERT_EQ(indexes->Count(), 1);
  EXPECT_EQ((*indexes)[0]->Fields(), "ID");
}

}  // namespace
