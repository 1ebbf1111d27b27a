// What the data dictionary does for the Oracle dataset while records are
// edited: constraints checked as values are set, the table's defaults and a
// sequence's number in a new record.
#include <gtest/gtest.h>

#include "tests/oracle/DataSetWriteTestSupport.h"

namespace {

class DataSetConstraints : public DataSetWriteWorld {
 protected:
  void SetUp() override {
    DataSetWriteWorld::SetUp();
    Fixture(
        "create table DEPT (DEPTNO number(2) constraint DEPT_PK primary key, DNAME "
        "varchar2(14));\n"
        "insert into DEPT values (10, 'ACCOUNTING');\n"
        "create sequence ISEQ$$_77 start with 500;\n"
        "create table EMP (EMPNO number(4) constraint EMP_PK primary key,\n"
        "  ENAME varchar2(10) constraint EMP_NAME_UK unique,\n"
        "  SAL number(7,2) default 1000, STATUS varchar2(3) default 'NEW',\n"
        "  DEPTNO number(2) default 10, TICKET number(9) default ISEQ$$_77.nextval,\n"
        "  constraint EMP_DEPT_FK foreign key (DEPTNO) references DEPT(DEPTNO),\n"
        "  constraint EMP_SAL_CK check (SAL > 0));\n"
        "insert into EMP (EMPNO, ENAME, SAL, STATUS, DEPTNO) values (7369, 'SMITH', 800, 'OLD', "
        "10);\n"
        "insert into EMP (EMPNO, ENAME, SAL, STATUS, DEPTNO) values (7499, 'ALLEN', 1600, 'NEW', "
        "10);\n");
  }
  void TearDown() override {
    data_set_.reset();
    if (session_ && session_->TableInfoCache()) session_->TableInfoCache()->Clear();
    DataSetWriteWorld::TearDown();
  }
  void OpenEmp() { Open("select rowid, e.* from emp e order by empno"); }
  // What setting the field gives: "ok" or the message raised.
  String Set(const char* name, const Variant& value) {
    try {
      Field(name)->SetValue(value);
    } catch (const EDatabaseError& e) {
      return Trim(e.Message());
    }
    return "ok";
  }
  String EmpSeen(const String& column, int empno) {
    return Seen("select " + column + " from emp where empno = " + IntToStr(empno));
  }
};

TEST_F(DataSetConstraints, AValueTheTableRefusesIsRefusedWhenSetAndNotKept) {
  data_set_->OracleDictionary()->SetEnforceConstraints(true);
  OpenEmp();
  const std::size_t mark = LogSize();
  data_set_->Edit();
  struct Case {
    const char* field;
    Variant value;
    const char* message;
  };
  const Case cases[] = {
      {"ENAME", String("ALLEN"), "ORA-00001: unique constraint (SCOTT.EMP_NAME_UK) violated"},
      {"EMPNO", 7499, "ORA-00001: unique constraint (SCOTT.EMP_PK) violated"},
      {"DEPTNO", 20,
       "ORA-02291: integrity constraint (SCOTT.EMP_DEPT_FK) violated - parent key not found"},
      {"SAL", -5, "ORA-02290: check constraint (SCOTT.EMP_SAL_CK) violated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const String before = Field(c.field)->AsString();
    EXPECT_EQ(Set(c.field, c.value), c.message);
    EXPECT_EQ(Field(c.field)->AsString(), before);
  }
  // The record itself is no duplicate of itself.
  EXPECT_EQ(Set("ENAME", String("SMITH")), "ok");
  EXPECT_EQ(Set("SAL", 900), "ok");
  data_set_->Post();
  EXPECT_TRUE(Only("update", mark).size() == 1);
  EXPECT_EQ(EmpSeen("sal", 7369), "900");
  EXPECT_EQ(EmpSeen("ename", 7369), "SMITH");
}

TEST_F(DataSetConstraints, ACachedPostCarriesNoRefusedValue) {
  data_set_->OracleDictionary()->SetEnforceConstraints(true);
  data_set_->SetCachedUpdates(true);
  OpenEmp();
  data_set_->Append();
  EXPECT_EQ(Set("EMPNO", 7369), "ORA-00001: unique constraint (SCOTT.EMP_PK) violated");
  EXPECT_EQ(Set("ENAME", String("SMITH")),
            "ORA-00001: unique constraint (SCOTT.EMP_NAME_UK) violated");
  EXPECT_EQ(Set("DEPTNO", 30),
            "ORA-02291: integrity constraint (SCOTT.EMP_DEPT_FK) violated - parent key not found");
  EXPECT_EQ(Set("SAL", -5), "ORA-02290: check constraint (SCOTT.EMP_SAL_CK) violated");
  EXPECT_EQ(Set("EMPNO", 8000), "ok");
  data_set_->Post();
  ASSERT_TRUE(data_set_->Locate("EMPNO", 8000, {}));
  for (const char* name : {"ENAME", "DEPTNO", "SAL"}) EXPECT_TRUE(Field(name)->IsNull()) << name;
}

TEST_F(DataSetConstraints, ANewRecordStartsWithTheTablesDefaults) {
  data_set_->OracleDictionary()->SetDefaultValues(true);
  OpenEmp();
  data_set_->Append();
  EXPECT_EQ(Field("SAL")->AsInteger(), 1000);
  EXPECT_EQ(Field("STATUS")->AsString(), "NEW");
  EXPECT_TRUE(Field("ENAME")->IsNull());
  // An identity column is the server's to fill: evaluating its default
  // would use up a number the row then does not get.
  EXPECT_TRUE(Field("TICKET")->IsNull());
  Field("EMPNO")->SetAsInteger(8000);
  const std::size_t mark = LogSize();
  data_set_->Post();
  ASSERT_EQ(Only("insert", mark).size(), 1u);
  EXPECT_EQ(Pos("TICKET", Only("insert", mark)[0]), 0);
  EXPECT_EQ(EmpSeen("sal", 8000), "1000");
  EXPECT_EQ(EmpSeen("status", 8000), "NEW");
  // The fixture's two rows had 500 and 501.
  EXPECT_EQ(EmpSeen("ticket", 8000), "502");
  // Without the switch a new record starts empty.
  data_set_->OracleDictionary()->SetDefaultValues(false);
  data_set_->Append();
  EXPECT_TRUE(Field("SAL")->IsNull());
  data_set_->Cancel();
}

TEST_F(DataSetConstraints, DefaultsLeaveTheMasterLinkAlone) {
  Fixture("insert into DEPT values (20, 'RESEARCH');\n");
  TOracleDataSet master(nullptr);
  master.SetSession(session_.get());
  master.SQL()->SetText("select * from dept where deptno = 20");
  master.Open();
  data_set_->SQL()->SetText("select rowid, e.* from emp e where deptno = :deptno");
  data_set_->DeclareVariable("deptno", Oracle::otInteger);
  data_set_->SetMasterFields("DEPTNO");
  data_set_->SetDetailFields("DEPTNO");
  data_set_->SetMaster(&master);
  data_set_->OracleDictionary()->SetDefaultValues(true);
  data_set_->Open();
  data_set_->Append();
  EXPECT_EQ(Field("DEPTNO")->AsInteger(), 20);
  EXPECT_EQ(Field("SAL")->AsInteger(), 1000);
  data_set_->Cancel();
  data_set_->SetMaster(nullptr);
}

TEST_F(DataSetConstraints, ASequenceAppliedOnNewRecordGivesTheKeyAtOnce) {
  Fixture("create sequence EMP_SEQ start with 42;\n");
  TSequenceField sequence;
  sequence.SetField("EMPNO");
  sequence.SetSequence("EMP_SEQ");
  sequence.SetApplyMoment(amOnNewRecord);
  data_set_->SetSequenceField(&sequence);
  OpenEmp();
  data_set_->Append();
  EXPECT_EQ(Field("EMPNO")->AsInteger(), 42);
  Field("ENAME")->SetAsString("NEWBIE");
  data_set_->Post();
  EXPECT_EQ(EmpSeen("ename", 42), "NEWBIE");
  data_set_->Append();
  EXPECT_EQ(Field("EMPNO")->AsInteger(), 43);
  data_set_->Cancel();
}

}  // namespace
