// tests/oracle/DmlBuilderTest.cpp
//
// The dataset's statements for a record, built without a server: which
// columns an insert or update names and how (variable, null, default,
// sequence, empty LOB), the variables it binds, the WHERE clause by rowid
// or by keys, RETURNING, delete, and the selects that lock or refresh.
#include <gtest/gtest.h>

#include "oracle/OracleDmlBuilder.h"
#include "oracle/OracleTypes.h"

namespace {

using OracleDml::TKeyColumn;
using OracleDml::TPostedColumn;
using Lines = std::vector<String>;
using Indexes = std::vector<std::size_t>;

TPostedColumn Column(const String& name, Integer type = Oracle::otString) {
  TPostedColumn column;
  column.Name = name;
  column.Type = type;
  return column;
}
TPostedColumn Null(TPostedColumn column) {
  column.Null = true;
  return column;
}
TPostedColumn Changed(TPostedColumn column) {
  column.Changed = true;
  return column;
}

TEST(DmlInsert, NamesValuesDefaultsTheSequenceAndEmptyLobs) {
  TPostedColumn withDefault = Null(Column("CREATED", Oracle::otDate));
  withDefault.DefaultExpression = "sysdate";
  TPostedColumn fromSequence = Null(Column("ID", Oracle::otInteger));
  fromSequence.ServerSequence = true;
  fromSequence.DefaultExpression = "0";  // the sequence wins
  const std::vector<TPostedColumn> columns{
      fromSequence,
      Column("NAME"),
      Null(Column("NOTE")),
      withDefault,
      Column("PHOTO", Oracle::otBLOB),
      Column("TEXT", Oracle::otCLOB),
      Column("PLAN", Oracle::otBFile),
      Null(Column("EMPTY", Oracle::otCLOB)),
  };
  const OracleDml::TPostStatement insert =
      OracleDml::InsertStatement("SCOTT.DISCS", columns, "DISC_SEQ");
  EXPECT_EQ(
      insert.Lines,
      (Lines{"insert into SCOTT.DISCS", " (ID, NAME, CREATED, PHOTO, TEXT, PLAN)", "values",
             " (DISC_SEQ.nextval, :NAME, sysdate, empty_blob(), empty_clob(), empty_blob())"}));
  EXPECT_EQ(insert.Binds, (Indexes{1, 4, 5, 6}));  // nulls are in the text
  EXPECT_EQ(insert.Lobs, (Indexes{4, 5, 6}));
  EXPECT_FALSE(insert.Empty());
}

TEST(DmlInsert, ABlankDefaultIsNoValueAndNothingLeftIsEmpty) {
  TPostedColumn blank = Null(Column("A"));
  blank.DefaultExpression = "  ";
  const OracleDml::TPostStatement insert = OracleDml::InsertStatement("T", {blank}, "S");
  EXPECT_TRUE(insert.Empty());
  EXPECT_TRUE(insert.Binds.empty());
  // A column left null whose default is given is named with it as written.
  TPostedColumn padded = Null(Column("B"));
  padded.DefaultExpression = " 'x' ";
  EXPECT_EQ(OracleDml::InsertStatement("T", {padded}, "S").Lines[3], " ( 'x' )");
}

TEST(DmlUpdate, SetsOnlyChangedColumnsWithNullsInTheText) {
  TPostedColumn sequenced = Changed(Null(Column("ID", Oracle::otInteger)));
  sequenced.ServerSequence = true;  // an update never takes the sequence
  sequenced.DefaultExpression = "1";
  const std::vector<TPostedColumn> columns{
      Column("KEPT"),
      Changed(Column("TITLE")),
      sequenced,
      Changed(Column("COVER", Oracle::otBLOB)),
      Changed(Column("LINER", Oracle::otLong)),
  };
  const OracleDml::TPostStatement update = OracleDml::UpdateStatement("DISCS", columns);
  EXPECT_EQ(update.Lines,
            (Lines{"update DISCS set",
                   "TITLE = :TITLE, ID = null, COVER = empty_blob(), LINER = :LINER"}));
  EXPECT_EQ(update.Binds, (Indexes{1, 3, 4}));
  EXPECT_EQ(update.Lobs, (Indexes{3}));
  const OracleDml::TPostStatement nothing = OracleDml::UpdateStatement("DISCS", {Column("KEPT")});
  EXPECT_TRUE(nothing.Empty());
  EXPECT_EQ(nothing.Lines, (Lines{"update DISCS set", ""}));  // never sent
}

TEST(DmlReturning, TheRowIdComesFirstThenTheLobColumns) {
  EXPECT_EQ(OracleDml::ReturningClause({}, false), "");
  EXPECT_EQ(OracleDml::ReturningClause({}, true), "returning rowid into :quelt__rowid");
  EXPECT_EQ(OracleDml::ReturningClause({"A", "B"}, false), "returning A, B into :A, :B");
  EXPECT_EQ(OracleDml::ReturningClause({"A", "B"}, true),
            "returning rowid, A, B into :quelt__rowid, :A, :B");
}

TEST(DmlWhere, ByRowIdOrByKeysNumberedByTheirPlace) {
  const OracleDml::TWhereClause byRowId = OracleDml::WhereClause({});
  EXPECT_EQ(byRowId.Text, "where rowid = :quelt__rowid");
  EXPECT_TRUE(byRowId.ByRowId);

  const OracleDml::TWhereClause byKeys = OracleDml::WhereClause(
      {TKeyColumn{"DEPTNO", false}, TKeyColumn{"NAME", true}, TKeyColumn{"EMPNO", false}});
  EXPECT_FALSE(byKeys.ByRowId);
  EXPECT_EQ(byKeys.Text,
            "where DEPTNO = :quelt__key1\r\nand NAME is null\r\nand EMPNO = :quelt__key3");
  ASSERT_EQ(byKeys.Binds.size(), 2u);
  EXPECT_EQ(byKeys.Binds[0].Key, 0u);
  EXPECT_EQ(byKeys.Binds[0].Variable, "quelt__key1");
  EXPECT_EQ(byKeys.Binds[1].Key, 2u);
  EXPECT_EQ(byKeys.Binds[1].Variable, "quelt__key3");  // the null key leaves a gap

  EXPECT_EQ(OracleDml::WhereClause({TKeyColumn{"ONLY", true}}).Text, "where ONLY is null");
}

TEST(DmlDelete, NamesTheTable) {
  EXPECT_EQ(OracleDml::DeleteStatement("SCOTT.EMP"), "delete from SCOTT.EMP");
}

TEST(DmlRowSelect, TheTablesRowLockedOrNot) {
  EXPECT_EQ(OracleDml::TableRowSelect("EMP", false),
            (Lines{"select * from EMP where rowid = :quelt__rowid"}));
  EXPECT_EQ(OracleDml::TableRowSelect("EMP", true),
            (Lines{"select * from EMP where rowid = :quelt__rowid", "for update nowait"}));
}

TEST(DmlRowSelect, TheQueryNarrowedToTheRow) {
  EXPECT_EQ(OracleDml::QueryRowSelect("select e.*, e.rowid from emp e order by ename", "e", ""),
            (Lines{"select e.*, e.rowid from emp e", "where e.rowid = :quelt__rowid"}));
  // Its own condition stays, bracketed; the lock names the alias's column.
  EXPECT_EQ(OracleDml::QueryRowSelect("select emp.*, rowid from emp where sal > 10 or comm > 0",
                                      "emp", "EMPNO"),
            (Lines{"select emp.*, rowid from emp",
                   "where (sal > 10 or comm > 0)\r\nand\r\n(emp.rowid = :quelt__rowid)",
                   "for update of emp.EMPNO nowait"}));
  // What follows END_REFRESH is not part of the row's query.
  EXPECT_EQ(OracleDml::QueryRowSelect(
                "select d.*, d.rowid from dept d  /* End_Refresh */ where 1=0", "d", ""),
            (Lines{"select d.*, d.rowid from dept d", "where d.rowid = :quelt__rowid"}));
}

TEST(DmlRowSelect, AGroupedQueryPicksTheRowByHavingAndAHierarchyStays) {
  const Lines grouped = OracleDml::QueryRowSelect(
      "select deptno, count(*) from emp group by deptno having count(*) > 1", "emp", "");
  ASSERT_EQ(grouped.size(), 2u);
  EXPECT_EQ(grouped[1], "having (count(*) > 1)\r\nand\r\n(emp.rowid = :quelt__rowid)");
  const Lines tree = OracleDml::QueryRowSelect(
      "select e.*, e.rowid, level from emp e start with mgr is null connect by prior empno = mgr",
      "e", "");
  ASSERT_EQ(tree.size(), 3u);
  EXPECT_EQ(tree[1], "where e.rowid = :quelt__rowid");
  EXPECT_NE(tree[2].find("connect by prior empno = mgr"), String::npos) << tree[2];
}

}  // namespace
