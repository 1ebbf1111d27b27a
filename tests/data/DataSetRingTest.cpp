// tests/data/DataSetRingTest.cpp
//
// The ring of record buffers of a dataset that steps through its records
// only by reading them (the model's own SkipRecords), while the controls
// are disabled: every step must leave visible what a dataset whose controls
// stayed enabled shows, whenever anyone reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/data/NumericFields.h"
#include "tests/data/TestTables.h"

namespace {

using Texts = std::vector<String>;
using Step = std::function<void(TArrayDataSet& ds, TDataLink& link, Texts& trace)>;

String Id(TArrayDataSet& ds) {
  TField* id = ds.FieldByName("ID");
  return id->IsNull() ? String("<null>") : id->AsString();
}

String Visible(TArrayDataSet& ds, TDataLink& link) {
  String text = std::to_string(static_cast<int>(ds.State()));
  text += ds.Bof() ? " bof" : "";
  text += ds.Eof() ? " eof" : "";
  text += " recno " + std::to_string(ds.RecNo()) + " ring " +
          std::to_string(ds.RecordBufferCount()) + "/" + std::to_string(ds.ActiveRecord()) + " [";
  const Integer active = link.ActiveRecord();
  for (Integer i = 0; i < link.RecordCount(); ++i) {
    link.SetActiveRecord(i);
    text += Id(ds) + " ";
  }
  link.SetActiveRecord(active);
  return text + "] " + Id(ds);
}

Step AppendRow(Integer id) {
  return [id](TArrayDataSet& ds, TDataLink&, Texts&) { ds.AppendRecord({id, "new", 1}); };
}
Step Probe() {
  return
      [](TArrayDataSet& ds, TDataLink& link, Texts& trace) { trace.push_back(Visible(ds, link)); };
}

// `rows` rows, every third hidden by the filter when `filtered`, a visual
// link of `window` records, the cursor in the middle; then `steps`,
// between DisableControls and EnableControls when `disabled`.
Texts RunSteps(const std::vector<Step>& steps, int rows, Integer window, bool filtered,
               bool disabled) {
  auto ds = MakePeople(rows);
  if (filtered) {
    ds->SetOnFilterRecord(
        [](TDataSet* d, bool& accept) { accept = d->FieldByName("ID")->AsInteger() % 3 != 0; });
    ds->SetFiltered(true);
  }
  TDataSource source(nullptr);
  source.SetDataSet(ds.get());
  TDataLink link;
  link.SetVisualControl(true);
  link.SetBufferCount(window);
  link.SetDataSource(&source);
  ds->Open();
  ds->MoveBy(rows / 2);
  Texts trace;
  if (disabled) ds->DisableControls();
  for (const Step& step : steps) {
    try {
      step(*ds, link, trace);
    } catch (const Exception& e) {
      trace.push_back("raised " + e.Message());
    }
  }
  if (disabled) ds->EnableControls();
  trace.push_back(Visible(*ds, link));
  trace.push_back("moved " + std::to_string(ds->MoveBy(-4)) + " " + Visible(*ds, link));
  link.SetDataSource(nullptr);
  return trace;
}

}  // namespace

TEST(DataSetRing, DisabledControlsChangeNothingAnyoneSees) {
  const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
      {"appends", {AppendRow(100), AppendRow(101), Probe(), AppendRow(102)}},
      {"append-then-cancel",
       {AppendRow(100),
        [](TArrayDataSet& ds, TDataLink&, Texts&) {
          ds.Append();
          ds.FieldByName("ID")->SetAsInteger(101);
          ds.Cancel();
        },
        Probe()}},
      {"failed-post",
       {AppendRow(100),
        [](TArrayDataSet& ds, TDataLink&, Texts&) {
          ds.Append();
          ds.FieldByName("NAME")->SetAsString("no id");
          ds.Post();  // the id is required
        },
        Probe(),
        [](TArrayDataSet& ds, TDataLink&, Texts&) {
          ds.FieldByName("ID")->SetAsInteger(101);
          ds.Post();
        }}},
      {"insert-edit-delete",
       {[](TArrayDataSet& ds, TDataLink&, Texts&) {
          ds.InsertRecord({100, "inserted", 1});
          ds.MoveBy(-2);
          ds.Edit();
          ds.FieldByName("NAME")->SetAsString("edited");
          ds.Post();
          ds.Delete();
        },
        Probe(), AppendRow(101),
        [](TArrayDataSet& ds, TDataLink&, Texts&) {
          ds.First();
          ds.Delete();
        }}},
      {"nested",
       {[](TArrayDataSet& ds, TDataLink& link, Texts& trace) {
          ds.DisableControls();
          ds.AppendRecord({100, "inner", 1});
          ds.EnableControls();
          trace.push_back(Visible(ds, link));
        },
        AppendRow(101)}},
  };
  for (const auto& [name, steps] : cases)
    for (const int rows : {2, 30})
      for (const Integer window : {Integer{1}, Integer{4}, Integer{20}})
        for (const bool filtered : {false, true}) {
          SCOPED_TRACE(std::string(name) + " rows " + std::to_string(rows) + " window " +
                       std::to_string(window) + (filtered ? " filtered" : ""));
          EXPECT_EQ(RunSteps(steps, rows, window, filtered, true),
                    RunSteps(steps, rows, window, filtered, false));
        }
}

// A ring whose filling was put off is filled by its first reader; the
// fetches run the calculated fields, whose handler may read the ring (and a
// link's view of it) again. That reader must find the ring usable as it
// stands (every buffer in it a whole record, the active record in its
// buffer, the record being calculated not among them) and must not start a
// second fill; the fill then ends with the ring an eager fill builds.
TEST(DataSetRing, CalculatedFieldsMayReadTheRingWhileItIsFilled) {
  TComponent owner(nullptr);
  auto* ds = new TArrayDataSet(&owner);
  ds->FieldDefs()->Add("ID", ftInteger, 0, true);
  ds->FieldDefs()->Add("AGE", ftInteger);
  auto* id = new TIntegerField(&owner);
  auto* age = new TIntegerField(&owner);
  auto* doubled = new TIntegerField(&owner);
  id->SetFieldName("ID");
  age->SetFieldName("AGE");
  doubled->SetFieldName("DOUBLED");
  doubled->SetFieldKind(fkCalculated);
  for (TField* f : std::vector<TField*>{id, age, doubled}) f->SetDataSet(ds);
  for (int i = 1; i <= 30; ++i) ds->AddRow({i, i * 10});
  TDataSource source(nullptr);
  source.SetDataSet(ds);
  TDataLink link;
  link.SetVisualControl(true);
  link.SetBufferCount(5);
  link.SetDataSource(&source);

  bool filling = false;
  int depth = 0, deepest = 0;
  TRecordBuffer activeBuffer = nullptr;
  std::vector<int> fetched;
  Texts faults;
  ds->OnCalcFields = [&](TDataSet*) {
    doubled->SetAsInteger(age->AsInteger() * 2);
    if (!filling) return;
    deepest = std::max(deepest, ++depth);
    fetched.push_back(id->AsInteger());
    const Integer count = ds->RecordBufferCount(), active = ds->ActiveRecord();
    if (count < 1 || count > ds->BufferCount() || active < 0 || active >= count)
      faults.push_back("ring " + std::to_string(count) + "/" + std::to_string(active));
    else if (ds->Buffers(active) != activeBuffer)
      faults.push_back("the active record left its buffer");
    for (Integer i = 0; i < count; ++i)
      if (ds->Buffers(i) == ds->CalcBuffer()) faults.push_back("the record in the making is shown");
    if (link.ActiveRecord() < 0 || link.ActiveRecord() >= link.RecordCount())
      faults.push_back("the link's view is off its records");
    --depth;
  };
  ds->Open();
  ds->MoveBy(15);
  ds->DisableControls();
  ds->AppendRecord({100, 1});
  activeBuffer = ds->ActiveBuffer();

  filling = true;
  const Integer count = ds->RecordBufferCount();  // the first reader fills
  filling = false;
  EXPECT_EQ(count, 5);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(fetched, (std::vector<int>{30, 29, 28, 27}));
  EXPECT_EQ(faults, Texts{});
  EXPECT_EQ(ds->ActiveBuffer(), activeBuffer);
  EXPECT_EQ(id->AsInteger(), 100);
  EXPECT_EQ(doubled->AsInteger(), 2);

  // Filled once: neither a further reader nor EnableControls fetches again.
  filling = true;
  EXPECT_EQ(ds->ActiveRecord(), 4);
  ds->EnableControls();
  filling = false;
  EXPECT_EQ(fetched.size(), 4u);
  Texts ids;
  for (Integer i = 0; i < link.RecordCount(); ++i) {
    link.SetActiveRecord(i);
    ids.push_back(id->AsString() + "=" + doubled->AsString());
  }
  EXPECT_EQ(ids, (Texts{"27=540", "28=560", "29=580", "30=600", "100=2"}));
  link.SetDataSource(nullptr);
}
