// ROWIDs: the text a query gives, the descriptor's text or bytes in every
// layout and the older data area's fields all name the same row.
#include <cstring>

#include "tests/standin/StandinTestSupport.h"

namespace StandinTest {
namespace {

using TRows = std::vector<std::vector<std::string>>;

// The extended text as a client builds it from the four numbers.
std::string Extended(std::uint32_t object, std::uint32_t file, std::uint32_t block,
                     std::uint32_t row) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (auto [value, count] : {std::pair{object, 6}, {file, 3}, {block, 6}, {row, 3}})
    for (int i = count - 1; i >= 0; --i) text += digits[(value >> (6 * i)) & 63];
  return text;
}

class Rowids : public StandinWorld {
 protected:
  void SetUp() override {
    StandinWorld::SetUp();
    Fixture(
        "create table CD (ID number(9), TITLE varchar2(10));\n"
        "insert into CD values (1, 'Blue');\n"
        "insert into CD values (2, 'Kind');\n");
  }
  // Runs `sql` with :R bound to `rowid`; the statement stays for its
  // attributes.
  OCIStmt* Run(const std::string& sql, const std::string& rowid) {
    OCIStmt* stmt = scott.NewStatement(sql);
    OCIBind* bind = nullptr;
    OCIBindByName(stmt, &bind, scott.error, reinterpret_cast<const OraText*>(":R"), -1,
                  const_cast<char*>(rowid.c_str()), static_cast<sb4>(rowid.size() + 1), kSqltStr,
                  nullptr, nullptr, nullptr, 0, nullptr, 0);
    EXPECT_EQ(OCIStmtExecute(scott.svc, stmt, scott.error, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS)
        << sql << ": " << scott.ErrorText();
    return stmt;
  }
  static TModelServer& Model() { return dynamic_cast<TModelServer&>(StandinServer()); }
};

TEST_F(Rowids, ARowidNamesARowOfItsOwnTableOnly) {
  Fixture(
      "create table SHELF (ID number(9), NAME varchar2(10));\n"
      "insert into SHELF values (1, 'Top');\n");
  // The first row of each table: the same place in SQLite, other objects.
  const std::string cd = scott.Rows("select rowid from CD where ID = 1").at(0).at(0);
  const std::string shelf = scott.Rows("select s.rowid from SHELF s").at(0).at(0);
  EXPECT_NE(cd, shelf);
  EXPECT_EQ(cd.substr(6), shelf.substr(6));
  // Another table's rowid finds no row, in a join or a sub-query alike.
  EXPECT_EQ(scott.Rows("select count(*) from SHELF where rowid = '" + cd + "'"), (TRows{{"0"}}));
  EXPECT_EQ(scott.Rows("select c.ID from CD c, SHELF s where s.rowid = '" + cd + "'"), TRows{});
  EXPECT_EQ(scott.Rows("select NAME from SHELF where rowid in (select rowid from CD)"), TRows{});
  EXPECT_EQ(scott.Rows("select c.TITLE, s.NAME from SHELF s, CD c where c.rowid = '" + cd + "'"),
            (TRows{{"Blue", "Top"}}));
}

TEST_F(Rowids, TheTextOfARowLeadsBackToItInQueriesAndChanges) {
  const TRows rows = scott.Rows("select c.rowid, ID from CD c order by ID");
  ASSERT_EQ(rows.size(), 2u);
  const std::string second = rows[1][0];
  EXPECT_EQ(second.size(), 18u);
  EXPECT_NE(second, rows[0][0]);
  EXPECT_EQ(scott.Rows("select rowid from CD where ID = 2"), (TRows{{second}}));
  OCIStmt* check = Run("select ID from CD where rowid <> :r", second);
  OCIHandleFree(check, kHtypeStmt);
  OCIStmt* update = Run("update CD set TITLE = 'Moved' where rowid = :r", second);
  ub4 count = 0;
  OCIAttrGet(update, kHtypeStmt, &count, nullptr, 9, scott.error);
  EXPECT_EQ(count, 1u);
  OCIHandleFree(update, kHtypeStmt);
  EXPECT_EQ(scott.Rows("select TITLE from CD where ID = 2"), (TRows{{"Moved"}}));
  // A describe calls it ROWID, of the ROWID type.
  OCIStmt* stmt = scott.NewStatement("select rowid from CD");
  ASSERT_EQ(OCIStmtExecute(scott.svc, stmt, scott.error, 0, 0, nullptr, nullptr, 0x10),
            OCI_SUCCESS);
  void* param = nullptr;
  OCIParamGet(stmt, kHtypeStmt, scott.error, &param, 1);
  ub2 type = 0;
  OraText* name = nullptr;
  ub4 length = 0;
  OCIAttrGet(param, kDtypeParam, &type, nullptr, 2, scott.error);
  OCIAttrGet(param, kDtypeParam, &name, &length, 4, scott.error);
  EXPECT_EQ(type, kSqltRid);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name), length), "ROWID");
  OCIHandleFree(stmt, kHtypeStmt);
}

TEST_F(Rowids, TheDescriptorGivesTheChangedRowInEitherLayout) {
  const std::string text = scott.Rows("select rowid from CD where ID = 2").at(0).at(0);
  for (const bool four_values : {false, true}) {
    Model().SetRowidLayout(four_values ? TModelServer::TRowidLayout::FourValues
                                       : TModelServer::TRowidLayout::ThirteenBytes);
    void* descriptor = nullptr;
    ASSERT_EQ(OCIDescriptorAlloc(scott.env, &descriptor, kDtypeRowid, 0, nullptr), OCI_SUCCESS);
    OCIStmt* stmt = scott.NewStatement("update CD set TITLE = 'x' where ID = 2");
    // Before any change there is no row to name.
    EXPECT_EQ(OCIAttrGet(stmt, kHtypeStmt, descriptor, nullptr, 19, scott.error), OCI_ERROR);
    ASSERT_EQ(OCIStmtExecute(scott.svc, stmt, scott.error, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS);
    ASSERT_EQ(OCIAttrGet(stmt, kHtypeStmt, descriptor, nullptr, 19, scott.error), OCI_SUCCESS);
    std::uint32_t object, file, block, row;
    if (four_values) {
      std::uint32_t values[4];
      std::memcpy(values, descriptor, sizeof values);
      object = values[0], file = values[1], block = values[2], row = values[3];
    } else {
      const auto* b = static_cast<const ub1*>(descriptor);
      object = std::uint32_t(b[1]) << 24 | b[2] << 16 | b[3] << 8 | b[4];
      file = std::uint32_t(b[5]) << 8 | b[6];
      block = std::uint32_t(b[7]) << 24 | b[8] << 16 | b[9] << 8 | b[10];
      row = std::uint32_t(b[11]) << 8 | b[12];
    }
    EXPECT_NE(object, 0u);
    EXPECT_EQ(Extended(object, file, block, row), text) << four_values;
    OCIHandleFree(stmt, kHtypeStmt);
    EXPECT_EQ(OCIDescriptorFree(descriptor, kDtypeRowid), OCI_SUCCESS);
    EXPECT_EQ(OCIDescriptorFree(descriptor, kDtypeRowid), OCI_INVALID_HANDLE);
  }
}

TEST_F(Rowids, ThisClientsOwnLayoutIsReadThroughItsConversion) {
  const std::string text = scott.Rows("select rowid from CD where ID = 2").at(0).at(0);
  void* descriptor = nullptr;
  ASSERT_EQ(OCIDescriptorAlloc(scott.env, &descriptor, kDtypeRowid, 0, nullptr), OCI_SUCCESS);
  OraText out[64] = {};
  ub2 length = sizeof out;
  auto* rowid = static_cast<OCIRowid*>(descriptor);
  // An empty descriptor names no row.
  EXPECT_EQ(OCIRowidToChar(rowid, out, &length, scott.error), OCI_ERROR);
  OCIStmt* stmt = scott.NewStatement("update CD set TITLE = 'x' where ID = 2");
  ASSERT_EQ(OCIStmtExecute(scott.svc, stmt, scott.error, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS);
  ASSERT_EQ(OCIAttrGet(stmt, kHtypeStmt, descriptor, nullptr, 19, scott.error), OCI_SUCCESS);
  // Neither published layout decodes it.
  const auto* b = static_cast<const ub1*>(descriptor);
  std::uint32_t values[4];
  std::memcpy(values, descriptor, sizeof values);
  EXPECT_NE(Extended(values[0], values[1], values[2], values[3]), text);
  EXPECT_NE(Extended(std::uint32_t(b[1]) << 24 | b[2] << 16 | b[3] << 8 | b[4],
                     std::uint32_t(b[5]) << 8 | b[6],
                     std::uint32_t(b[7]) << 24 | b[8] << 16 | b[9] << 8 | b[10],
                     std::uint32_t(b[11]) << 8 | b[12]),
            text);
  // A buffer too short learns the length it needs.
  length = 5;
  EXPECT_EQ(OCIRowidToChar(rowid, out, &length, scott.error), OCI_ERROR);
  EXPECT_EQ(length, text.size());
  length = sizeof out;
  ASSERT_EQ(OCIRowidToChar(rowid, out, &length, scott.error), OCI_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), text);
  OCIHandleFree(stmt, kHtypeStmt);
  EXPECT_EQ(OCIDescriptorFree(descriptor, kDtypeRowid), OCI_SUCCESS);
  EXPECT_EQ(OCIRowidToChar(rowid, out, &length, scott.error), OCI_INVALID_HANDLE);
}

TEST_F(Rowids, TheOlderDataAreaNamesTheChangedRow) {
  const std::string text = scott.Rows("select rowid from CD where ID = 1").at(0).at(0);
  Lda_Def lda{};
  Cda_Def cda{};
  ub1 hda[kOciHostDataAreaSize] = {};
  char login[] = "scott/tiger";
  ASSERT_EQ(olog(&lda, hda, reinterpret_cast<OraText*>(login), -1, nullptr, -1, nullptr, -1, 0), 0);
  ASSERT_EQ(oopen(&cda, &lda, nullptr, -1, -1, nullptr, -1), 0);
  char sql[] = "delete from CD where ID = 1";
  ASSERT_EQ(oparse(&cda, reinterpret_cast<OraText*>(sql), -1, 1, 2), 0);
  ASSERT_EQ(oexn(&cda, 1, 0), 0);
  EXPECT_EQ(Extended(cda.rid.rd.rcs4, cda.rid.rd.rcs5, cda.rid.rcs7, cda.rid.rcs8), text);
  orol(&lda);
  oclose(&cda);
  ologof(&lda);
}

}  // namespace
}  // namespace StandinTest
