// tests/memtable/CsvQuietLoadTest.cpp
//
// A CSV load leaves out the field notices of the record it fills while
// nothing hears them (no data source with links or a change handler, no
// calculated fields). Each test sets a load that nobody hears beside one
// that is heard and expects the same records, the same field OnChange calls
// and notices again once the load is over.
#include <gtest/gtest.h>

#include "memtable/CsvStreamFormat.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "tests/memtable/FormatTestSupport.h"

namespace {

const std::vector<FieldShape> kFields = {
    {"S", ftString, 8}, {"I", ftInteger}, {"DT", ftDateTime}, {"F", ftFloat}};

// Three records of four fields, one of them all nulls.
String ThreeRecords() {
  auto source = MakeTable(kFields);
  AddTextRow(*source, {"abc", "12", "14/01/2004 12:00:00", "1.5"});
  AddTextRow(*source, {});
  AddTextRow(*source, {"d\"e", "-3", "01/02/2003 04:05:06", "-2"});
  TvomCSVStreamFormat format(nullptr);
  return SavedBytes(*source, format);
}

// A format that loads into the table's own fields (not ones made afresh
// from the file's definitions), so that their handlers stay.
struct IntoTheFields : TvomCSVStreamFormat {
  IntoTheFields() : TvomCSVStreamFormat(nullptr) { SetsfDef(sfSaveDef); }
};

// A link that hears the dataset while its controls are off (as a detail
// table's link to its master does) and counts the field notices.
class FieldNoticeCounter : public TDataLink {
 public:
  Integer notices = 0;

 protected:
  void RecordChanged(TField* field) override {
    if (field) ++notices;
  }
};

// Counts every field's OnChange and notes whether the table announced it.
struct ChangeCounter {
  Integer changes = 0;
  Integer quiet = 0;
  void Watch(TvomCustomMemTable& table) {
    for (Integer i = 0; i < table.FieldCount(); ++i)
      table.Fields(i)->OnChange = [this, &table](TField*) {
        ++changes;
        if (table.QuietFieldWrites()) ++quiet;
      };
  }
};

TEST(CsvQuietLoad, AnUnheardLoadGivesWhatAHeardOneGives) {
  const String bytes = ThreeRecords();
  IntoTheFields format;

  auto heard = MakeTable(kFields);
  TDataSource source(nullptr);
  source.SetDataSet(heard.get());
  FieldNoticeCounter link;
  link.SetDataSource(&source);
  ChangeCounter heardChanges;
  heardChanges.Watch(*heard);
  LoadBytes(*heard, format, bytes);

  auto unheard = MakeTable(kFields);
  ChangeCounter unheardChanges;
  unheardChanges.Watch(*unheard);
  LoadBytes(*unheard, format, bytes);

  // Every value of every record is announced to a link, nulls included.
  EXPECT_EQ(12, link.notices);
  EXPECT_EQ(0, heardChanges.quiet);
  // Without one the values go in unannounced; the fields' own handlers run alike.
  EXPECT_EQ(12, heardChanges.changes);
  EXPECT_EQ(12, unheardChanges.changes);
  EXPECT_EQ(12, unheardChanges.quiet);
  ExpectSameTable(*heard, *unheard);
  EXPECT_EQ(heard->RecordCount(), unheard->RecordCount());
  EXPECT_EQ(heard->LoadCount(), unheard->LoadCount());
  EXPECT_EQ(SavedBytes(*heard, format), SavedBytes(*unheard, format));
  EXPECT_TRUE(TableAtRest(*unheard));
  EXPECT_FALSE(unheard->QuietFieldWrites());
}

TEST(CsvQuietLoad, EmptyColumnsClearWhatTheNewRecordHolds) {
  // A default puts a value in every new record: an empty column clears it,
  // heard or not; empty columns of a record otherwise new stay empty.
  auto make = [] {
    auto table = MakeTable(kFields);
    table->FieldByName("I")->SetDefaultExpression("7");
    return table;
  };
  const String bytes = ThreeRecords();
  IntoTheFields format;
  auto heard = make();
  TDataSource source(nullptr);
  source.SetDataSet(heard.get());
  FieldNoticeCounter link;
  link.SetDataSource(&source);
  LoadBytes(*heard, format, bytes);
  auto unheard = make();
  LoadBytes(*unheard, format, bytes);
  EXPECT_EQ((std::vector<String>{"12", "<null>", "-3"}), Column(*unheard, "I"));
  EXPECT_EQ((std::vector<String>{"abc", "<null>", "d\"e"}), Column(*unheard, "S"));
  ExpectSameTable(*heard, *unheard);
  EXPECT_EQ(SavedBytes(*heard, format), SavedBytes(*unheard, format));
}

TEST(CsvQuietLoad, CalculatedFieldsKeepTheNotices) {
  auto table = std::make_unique<TvomMemTable>(nullptr);
  auto add = [&](const String& name, TFieldType type, TFieldKind kind, Integer size) {
    TField* field = NewField(type, table.get()).release();
    field->SetFieldName(name);
    if (size > 0) field->SetSize(size);
    field->SetFieldKind(kind);
    field->SetDataSet(table.get());
  };
  for (const FieldShape& f : kFields) add(f.Name, f.Type, fkData, f.Size);
  add("Twice", ftInteger, fkCalculated, 0);
  Integer calculations = 0;
  table->OnCalcFields = [&calculations](TDataSet* ds) {
    ++calculations;
    TField* i = ds->FieldByName("I");
    if (!i->IsNull()) ds->FieldByName("Twice")->SetAsInteger(2 * i->AsInteger());
  };
  table->Open();
  EXPECT_TRUE(table->FieldChangeHeard());
  ChangeCounter changes;
  changes.Watch(*table);
  IntoTheFields format;
  LoadBytes(*table, format, ThreeRecords());
  EXPECT_EQ(0, changes.quiet);
  EXPECT_GT(calculations, 12);
  table->First();
  EXPECT_EQ(24, table->FieldByName("Twice")->AsInteger());
}

TEST(CsvQuietLoad, EditsAfterTheLoadAreAnnouncedAgain) {
  auto table = MakeTable(kFields);
  IntoTheFields format;
  LoadBytes(*table, format, ThreeRecords());
  TDataSource source(nullptr);
  source.SetDataSet(table.get());
  Integer notices = 0;
  source.OnDataChange = [&notices](TObject*, TField* field) {
    if (field) ++notices;
  };
  EXPECT_TRUE(table->FieldChangeHeard());
  table->First();
  table->Edit();
  table->FieldByName("S")->SetAsString("xyz");
  table->Post();
  EXPECT_EQ(1, notices);
  EXPECT_TRUE(table->Modified() || table->Store().Modified());
}

}  // namespace
