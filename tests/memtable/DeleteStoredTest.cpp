// tests/memtable/DeleteStoredTest.cpp
//
// DeleteStoredRecords deletes a set of records at once. Whatever view the
// table has (its order, a second index, a filter, a range, a table attached
// to its store), what is left must be what Delete on each record in turn
// leaves: the same rows in the same order, the same saved bytes (also after
// new rows take the freed slots), and the cursor where Delete puts it.
#include <gtest/gtest.h>

#include <optional>

#include "memtable/BinaryStreamFormat.h"
#include "tests/memtable/FormatTestSupport.h"
#include "tests/memtable/MemTableTestHelpers.h"

namespace {

// Rows of four disks, interleaved and with repeated names, a memo held
// outside the record, an index by name beside the order of appending;
// `attached`, given, shares the store.
std::unique_ptr<TvomMemTable> Catalogue(Integer rows, TvomMemTable* attached = nullptr) {
  auto table = std::make_unique<TvomMemTable>(nullptr);
  table->FieldDefs()->Add("Id", ftInteger);
  table->FieldDefs()->Add("Disk", ftString, 10);
  table->FieldDefs()->Add("Name", ftString, 20);
  table->FieldDefs()->Add("Note", ftMemo);
  table->IndexDefs()->Add("ByName", "Name", {});
  if (attached != nullptr) attached->SetAttachedTo(table.get());
  table->Open();
  if (attached != nullptr) {
    attached->IndexDefs()->Add("ByName", "Name", {});
    attached->Open();
    attached->SetIndexName("ByName");
  }
  for (Integer i = 1; i <= rows; ++i)
    table->AppendRecord({i, "D" + std::to_string(i % 4), "n" + std::to_string(i % 7),
                         String(i % 3 == 0 ? 100 : 0, 'x')});
  return table;
}

bool OnDisk(TvomMemTable& table, const char* disk) {
  return table.FieldByName("Disk")->AsString() == disk;
}

// The program's old way: walk the view, deleting the rows that go.
Integer DeleteOneByOne(TvomMemTable& table, const char* disk) {
  Integer count = 0;
  table.First();
  while (!table.Eof()) {
    if (!OnDisk(table, disk)) {
      table.Next();
      continue;
    }
    table.Delete();
    ++count;
  }
  return count;
}

std::vector<Integer> SerialsOf(TvomMemTable& table, const char* disk) {
  std::vector<Integer> serials;
  table.ReadRecords([&] {
    if (OnDisk(table, disk)) serials.push_back(table.GetActiveRecord()->Serial);
    return true;
  });
  return serials;
}

String Saved(TvomMemTable& table) {
  TvomBinaryStreamFormat format(nullptr);
  return SavedBytes(table, format);
}

void AppendNew(TvomMemTable& table) {
  for (Integer i = 0; i < 5; ++i)
    table.AppendRecord({1000 + i, "new", "m" + std::to_string(i), ""});
}

}  // namespace

TEST(MemTableDeleteStored, LeavesWhatDeletingEachRowLeaves) {
  struct Case {
    const char* name;
    const char* index;   // "" for the order of appending
    const char* filter;  // "" for none
    bool range;
  };
  for (const Case& c : {Case{"plain", "", "", false}, Case{"sorted", "ByName", "", false},
                        Case{"filtered", "", "Id > 20 and Id < 150", false},
                        Case{"sorted and filtered", "ByName", "Id < 100", false},
                        Case{"range", "ByName", "", true}}) {
    SCOPED_TRACE(c.name);
    auto each = Catalogue(300);
    TvomMemTable attached(nullptr);  // sees the bulk delete through the shared store
    auto bulk = Catalogue(300, &attached);
    for (TvomMemTable* table : {each.get(), bulk.get()}) {
      table->SetIndexName(c.index);
      if (*c.filter) {
        table->SetFilter(c.filter);
        table->SetFiltered(true);
      }
      if (c.range) table->SetRange({"n2"}, {"n5"});
    }

    const Integer deleted = DeleteOneByOne(*each, "D1");
    const std::optional<Integer> bulkDeleted = bulk->DeleteStoredRecords(SerialsOf(*bulk, "D1"));
    ASSERT_TRUE(bulkDeleted.has_value());
    EXPECT_GT(deleted, 10);
    EXPECT_EQ(*bulkDeleted, deleted);
    EXPECT_EQ(bulk->RecordCount(), each->RecordCount());
    EXPECT_EQ(RowTexts(*bulk), RowTexts(*each));

    // Every index and the whole table, beyond the view.
    for (TvomMemTable* table : {each.get(), bulk.get()}) {
      if (c.range) table->CancelRange();
      table->SetFiltered(false);
    }
    EXPECT_EQ(RowTexts(*bulk), RowTexts(*each));
    for (const char* index : {"", "ByName"}) {
      each->SetIndexName(index);
      bulk->SetIndexName(index);
      EXPECT_EQ(RowTexts(*bulk), RowTexts(*each));
    }
    EXPECT_EQ(RowTexts(attached), RowTexts(*each));
    EXPECT_TRUE(bulk->Store().Modified());
    EXPECT_EQ(Saved(*bulk), Saved(*each));
    // And after new rows have taken the freed slots.
    AppendNew(*each);
    AppendNew(*bulk);
    EXPECT_EQ(Saved(*bulk), Saved(*each));
    EXPECT_EQ(RowTexts(*bulk), RowTexts(*each));
  }
}

TEST(MemTableDeleteStored, CursorStaysOnItsRowOrTakesTheNextAsDeleteDoes) {
  auto table = Catalogue(20);
  table->SetIndexName("ByName");
  auto serialAt = [&](Integer recNo) {
    table->SetRecNo(recNo);
    return table->GetActiveRecord()->Serial;
  };
  // Rows before the cursor go: the cursor keeps its row, which moves up.
  const std::vector<Integer> before{serialAt(2), serialAt(5)};
  table->SetRecNo(8);
  const String name = table->FieldByName("Id")->AsString();
  EXPECT_EQ(table->DeleteStoredRecords(before), 2);
  EXPECT_EQ(table->FieldByName("Id")->AsString(), name);
  EXPECT_EQ(table->RecNo(), 6);

  // The cursor's row goes with the row after it and one before: the cursor
  // is where Delete leaves it, on the next row left.
  const std::vector<Integer> around{serialAt(3), serialAt(6), serialAt(7)};
  table->SetRecNo(8);
  const String next = table->FieldByName("Id")->AsString();
  table->SetRecNo(6);
  EXPECT_EQ(table->DeleteStoredRecords(around), 3);
  EXPECT_EQ(table->FieldByName("Id")->AsString(), next);
  EXPECT_EQ(table->RecNo(), 5);
  EXPECT_EQ(table->RecordCount(), 15);

  // The last rows go with the cursor on them: it ends on the new last row.
  auto tail = Catalogue(10);
  std::vector<Integer> lastTwo;
  for (Integer recNo : {9, 10}) {
    tail->SetRecNo(recNo);
    lastTwo.push_back(tail->GetActiveRecord()->Serial);
  }
  EXPECT_EQ(tail->DeleteStoredRecords(lastTwo), 2);
  EXPECT_EQ(tail->FieldByName("Id")->AsInteger(), 8);
  EXPECT_EQ(tail->RecordCount(), 8);
}

TEST(MemTableDeleteStored, EmptyRepeatedGoneAndEverySerial) {
  auto table = Catalogue(30);
  const String saved = Saved(*table);
  table->Store().SetModified(false);
  EXPECT_EQ(table->DeleteStoredRecords({}), 0);
  EXPECT_EQ(table->DeleteStoredRecords({999999}), 0);  // no such record
  EXPECT_FALSE(table->Store().Modified());
  EXPECT_EQ(Saved(*table), saved);

  std::vector<Integer> d0 = SerialsOf(*table, "D0");
  std::vector<Integer> twice = d0;
  twice.insert(twice.end(), d0.begin(), d0.end());
  EXPECT_EQ(table->DeleteStoredRecords(twice), static_cast<Integer>(d0.size()));
  EXPECT_EQ(table->DeleteStoredRecords(d0), 0);  // gone already

  std::vector<Integer> all;
  table->ReadRecords([&] {
    all.push_back(table->GetActiveRecord()->Serial);
    return true;
  });
  EXPECT_EQ(table->DeleteStoredRecords(all), static_cast<Integer>(all.size()));
  EXPECT_TRUE(table->IsEmpty());
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(table->RecordCount(), 0);
  table->SetIndexName("ByName");
  EXPECT_EQ(table->RecordCount(), 0);
  AppendNew(*table);
  EXPECT_EQ(Column(*table, "Id"), Texts({"1000", "1001", "1002", "1003", "1004"}));
}

TEST(MemTableDeleteStored, DeclinesWhatDeleteMustSeeRowByRow) {
  auto table = Catalogue(12);
  const std::vector<Integer> serials = SerialsOf(*table, "D2");
  Integer events = 0;
  table->AfterDelete = [&](TDataSet*) { ++events; };
  EXPECT_FALSE(table->DeleteStoredRecords(serials).has_value());
  table->AfterDelete = nullptr;
  table->BeforeScroll = [&](TDataSet*) { ++events; };
  EXPECT_FALSE(table->DeleteStoredRecords(serials).has_value());
  table->BeforeScroll = nullptr;
  // A versioned delete keeps the old row for undo.
  table->SetEnableVersioning(true);
  EXPECT_FALSE(table->DeleteStoredRecords(serials).has_value());
  table->SetEnableVersioning(false);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(table->RecordCount(), 12);
  // A pending edit is posted first.
  table->First();
  table->Edit();
  table->FieldByName("Name")->SetAsString("edited");
  EXPECT_EQ(table->DeleteStoredRecords(serials), 3);
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_TRUE(table->Locate("Name", "edited", {}));
}
