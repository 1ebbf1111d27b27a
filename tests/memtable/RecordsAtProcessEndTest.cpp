// tests/memtable/RecordsAtProcessEndTest.cpp
//
// Once the program leaves its stored records to the process's end, tables
// still clear, copy, close and go as before; only the records' memory stays.
// The setting holds for the whole process, so each test runs in a child
// process of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "memtable/RecordStore.h"
#include "platform/rtl/StringUtils.h"
#include "tests/memtable/FormatTestSupport.h"

namespace {

const std::vector<FieldShape> kFields = {{"S", ftString, 300}, {"I", ftInteger}};

void FillRows(TvomCustomMemTable& table, Integer rows) {
  for (Integer i = 0; i < rows; ++i)
    AddTextRow(table, {"a text long enough to be held apart " + IntToStr(i), IntToStr(i)});
}

// Exits 0 when every step behaved; any failure exits with its own code.
[[noreturn]] void TablesAfterTheCall() {
  // Texts held apart at their length, as the catalogue holds them.
  auto table = std::make_unique<TvomMemTable>(nullptr);
  table->SetPerformance(mtpfSmall);
  for (const FieldShape& f : kFields) table->FieldDefs()->Add(f.Name, f.Type, f.Size);
  table->Open();
  FillRows(*table, 100);
  auto copy = std::make_unique<TvomMemTable>(nullptr);
  copy->LoadFromDataSet(table.get(), coStructure);
  LeaveStoredRecordsToProcessEnd();
  // Emptied, the table has no records and takes new ones.
  table->EmptyTable();
  if (table->RecordCount() != 0) std::exit(2);
  FillRows(*table, 3);
  if (table->RecordCount() != 3) std::exit(3);
  // A copy that shared the records still reads them after its source goes.
  table.reset();
  copy->Last();
  if (copy->RecordCount() != 100 || copy->FieldByName("I")->AsInteger() != 99) std::exit(4);
  copy->Close();
  copy.reset();
  std::exit(0);
}

TEST(RecordsAtProcessEnd, TablesStillClearCopyAndGo) {
  EXPECT_EXIT(TablesAfterTheCall(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
