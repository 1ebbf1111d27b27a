// What the server refuses and SQLite would take: select-list aliases in a
// condition, ambiguous columns, "for update of" a column the named table
// lacks, and null in a primary key.
#include "tests/standin/StandinTestSupport.h"

namespace StandinTest {
namespace {

using TRows = std::vector<std::vector<std::string>>;

class StrictNames : public StandinWorld {
 protected:
  void SetUp() override {
    StandinWorld::SetUp();
    Fixture(
        "create table STAFF (ID number(5) primary key, NAME varchar2(20), DEPT number(3));\n"
        "create table DEPTS (DEPT number(3), DNAME varchar2(20),\n"
        "  constraint DEPTS_PK primary key (DEPT));\n"
        "insert into STAFF values (1, 'Ann', 10);\n"
        "insert into STAFF values (2, 'Bob', 20);\n"
        "insert into DEPTS values (10, 'Sales');\n"
        "insert into DEPTS values (20, 'Stock');\n");
  }
  // The error code `sql` gives, 0 when it runs.
  int Refused(const std::string& sql) {
    return scott.Exec(sql) == OCI_SUCCESS ? 0 : scott.ErrorCode();
  }
};

TEST_F(StrictNames, ASelectListAliasIsNoNameInWhereOrHaving) {
  EXPECT_EQ(Refused("select NAME NM from STAFF where NM = 'Ann'"), 904);
  EXPECT_EQ(Refused("select DEPT, count(*) CNT from STAFF group by DEPT having CNT = 1"), 904);
  // In brackets and inside a sub-query's own block, too.
  EXPECT_EQ(Refused("select count(*) from (select NAME as NM from STAFF where (NM like 'A%'))"),
            904);
  // An alias that is also a column of the table names the column; the
  // expression itself, and ORDER BY, take it as it is.
  EXPECT_EQ(scott.Rows("select ID NAME from STAFF where NAME = 'Bob'"), (TRows{{"2"}}));
  EXPECT_EQ(scott.Rows("select ID, NAME NM from STAFF where NAME like 'A%' order by NM"),
            (TRows{{"1", "Ann"}}));
}

TEST_F(StrictNames, AColumnOfTwoTablesMustBeQualified) {
  EXPECT_EQ(Refused("select NAME from STAFF s, DEPTS d where DEPT = 10"), 918);
  EXPECT_EQ(scott.Rows("select NAME from STAFF s, DEPTS d where s.DEPT = d.DEPT and d.DEPT = 10"),
            (TRows{{"Ann"}}));
}

TEST_F(StrictNames, ForUpdateOfNamesAColumnOfTheTableItQualifies) {
  EXPECT_EQ(Refused("select s.ID, d.DNAME from STAFF s, DEPTS d where s.DEPT = d.DEPT "
                    "for update of s.DNAME nowait"),
            904);
  EXPECT_EQ(Refused("select s.ID from STAFF s, DEPTS d where s.DEPT = d.DEPT "
                    "for update of DEPT nowait"),
            918);
  EXPECT_EQ(Refused("select s.ID from STAFF s, DEPTS d where s.DEPT = d.DEPT "
                    "for update of s.NAME nowait"),
            0);
  EXPECT_EQ(Refused("rollback"), 0);
}

TEST_F(StrictNames, AGroupedQuerySelectsOnlyWhatItsGroupsHaveOneValueOf) {
  EXPECT_EQ(Refused("select DEPT, NAME, count(*) from STAFF group by DEPT"), 979);
  EXPECT_EQ(Refused("select NAME, count(*) from STAFF"), 937);
  EXPECT_EQ(scott.Rows("select s.DEPT, count(*) N from STAFF s group by s.DEPT order by 1"),
            (TRows{{"10", "1"}, {"20", "1"}}));
  EXPECT_EQ(scott.Rows("select count(*), max(NAME) from STAFF"), (TRows{{"2", "Bob"}}));
  EXPECT_EQ(scott.Rows("select DEPT * 2 from STAFF group by DEPT order by 1"),
            (TRows{{"20"}, {"40"}}));
}

TEST_F(StrictNames, ADoubleQuotedWordIsAlwaysAName) {
  EXPECT_EQ(Refused("select ID from STAFF where NAME = \"Ann\""), 904);
  EXPECT_EQ(scott.Rows("select \"ID\" from STAFF where \"NAME\" = 'Ann'"), (TRows{{"1"}}));
}

TEST_F(StrictNames, APrimaryKeyTakesNoNull) {
  EXPECT_EQ(Refused("insert into STAFF (NAME) values ('Nobody')"), 1400);
  EXPECT_EQ(Refused("insert into DEPTS (DNAME) values ('Nowhere')"), 1400);
}

}  // namespace
}  // namespace StandinTest
