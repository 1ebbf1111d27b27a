// The data module's components and settings, the catalogue file at open and
// close, the lock, and the small routines.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "app/CatalogueLock.h"
#include "app/StoredValues.h"
#include "catalog/FindFile.h"
#include "catalog/VolumeInformation.h"
#include "memtable/BinaryStreamFormat.h"
#include "memtable/CsvStreamFormat.h"
#include "memtable/StreamFormat.h"
#include "platform/controls/ImageLists.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldDefs.h"
#include "platform/draw/ImageList.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/app/AppTestSupport.h"
#include "ui/ZorvetPictures.h"

namespace {

// Every field of every record as text.
std::vector<String> FieldTexts(TDataSet& table) {
  std::vector<String> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    String row;
    for (TField* field : table.Fields())
      row += (field->IsNull() ? String("<null>") : field->AsString()) + "|";
    rows.push_back(row);
  }
  return rows;
}

class DataModuleTest : public AppTest {
 protected:
  // The bytes of "Zorvet.stbl" after a scan of a disc of these files, with
  // the module closed.
  std::vector<unsigned char> SavedCatalogue(const std::vector<std::string>& files) {
    const std::string disc = temp_.MakeFolder("disc");
    for (const std::string& name : files) temp_.Write("disc/" + name, "abc");
    MapDisc(disc);
    OpenModule();
    EXPECT_EQ(Scan(), "");
    EXPECT_EQ(module_->SaveCatalogue(), "");
    CloseModule();
    return drive_test::ReadFile(catalogue_ + "/Zorvet.stbl");
  }
};

TEST_F(DataModuleTest, TablesShareTheirSettings) {
  OpenModule();
  TDmZorvet& dm = *module_;
  for (TvomMemTable* table : {dm.MTDir, dm.MTList, dm.MTFiles, dm.MtFound}) {
    SCOPED_TRACE(table->Name());
    EXPECT_TRUE(table->DesignActivation());
    EXPECT_TRUE(table->AttachedAutoRefresh());
    EXPECT_EQ(table->AttachMaxCount(), 1);
    EXPECT_EQ(table->SortOptions(), mtcoNone);
    EXPECT_FALSE(table->PersistentBackup());
    EXPECT_EQ(table->ProgressFlags(), (TvomProgressCodes{mtpcLoad, mtpcSave, mtpcCopy}));
    EXPECT_EQ(table->LanguageID(), 0);
    EXPECT_EQ(table->SortID(), 0);
    EXPECT_EQ(table->SubLanguageID(), 1);
    EXPECT_EQ(table->LocaleID(), 1024);
    EXPECT_EQ(table->DefaultFormat(), dm.CSV);
    EXPECT_EQ(table->CommaTextFormat(), dm.CSV);
    EXPECT_EQ(table->AllDataFormat(), dm.CSV);
    EXPECT_EQ(table->FormFormat(), dm.CSV);
    EXPECT_EQ(table->PersistentFormat(), dm.Bin);
  }
  EXPECT_EQ(dm.DSDir->DataSet(), dm.MTDir);
  EXPECT_EQ(dm.DSMtFiles->DataSet(), dm.MTFiles);
  EXPECT_EQ(dm.DSFound->DataSet(), dm.MtFound);
  EXPECT_TRUE(dm.FindFile->Recurse());
  EXPECT_EQ(dm.FindFile->Filter(), "*.*");
  EXPECT_EQ(dm.VolInfo->Drive(), '\0');
  EXPECT_FALSE(dm.ComponentState().Contains(csLoading));
  EXPECT_FALSE(dm.MTDir->ComponentState().Contains(csLoading));
}

TEST_F(DataModuleTest, FormatsCarryTheCatalogueFlags) {
  OpenModule();
  TvomCSVStreamFormat* csv = module_->CSV;
  EXPECT_EQ(csv->CSVQuote(), '"');
  EXPECT_EQ(csv->CSVFieldDelimiter(), ',');
  EXPECT_EQ(csv->CSVRecordDelimiter(), ',');
  EXPECT_EQ(csv->CSVTrueString(), "True");
  EXPECT_EQ(csv->CSVFalseString(), "False");
  EXPECT_EQ(csv->sfDef(), sfSaveDef | sfLoadDef);
  EXPECT_EQ(csv->sfIndexDef(), sfSaveIndexDef | sfLoadIndexDef);
  EXPECT_EQ(csv->sfNoHeader(), TvomStreamFlagsNoHeader{});
  EXPECT_EQ(csv->sfDeltas(), TvomStreamFlagsDeltas{});
  EXPECT_EQ(csv->sfFromStart(), sfLoadFromStart);
  TvomBinaryStreamFormat* bin = module_->Bin;
  EXPECT_EQ(bin->Version(), "3.00");
  EXPECT_EQ(bin->BufferSize(), 16384);
  EXPECT_EQ(bin->sfDataTypeHeader(), sfSaveDataTypeHeader | sfLoadDataTypeHeader);
  EXPECT_EQ(bin->sfFieldKind(), sfSaveFieldKind);
}

TEST_F(DataModuleTest, TheItemDirBuildsTheSeventeenCatalogueFields) {
  OpenModule();
  const std::vector<std::pair<String, TFieldType>> expected = {
      {"idparent", ftInteger},    {"id", ftInteger},           {"dirname", ftString},
      {"path", ftString},         {"IdFile", ftInteger},       {"SN", ftString},
      {"Vollabel", ftString},     {"FileSystem", ftString},    {"FileSize", ftInteger},
      {"FileAttr", ftInteger},    {"DateCreated", ftDateTime}, {"TotalSize", ftInteger},
      {"ImIndex", ftInteger},     {"StImIndex", ftInteger},    {"Comment", ftString},
      {"LastUpdate", ftDateTime}, {"Action", ftString}};
  TvomMemTable* dir = module_->MTDir;
  ASSERT_TRUE(dir->Active());
  ASSERT_EQ(dir->FieldCount(), static_cast<Integer>(expected.size()));
  for (Integer i = 0; i < dir->FieldCount(); ++i) {
    EXPECT_EQ(dir->Fields(i)->FieldName(), expected[i].first);
    EXPECT_EQ(dir->Fields(i)->DataType(), expected[i].second) << expected[i].first;
  }
  EXPECT_EQ(dir->FieldByName("path")->Size(), 500);
  EXPECT_EQ(dir->FieldByName("SN")->Size(), 20);
  TLStrItem* files = module_->LList->Items()->FindItem("listfiles");
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->MemTable(), module_->MTFiles);
  EXPECT_EQ(files->AddFields()->Count(), 5);
  EXPECT_EQ(files->OpenOptions(), TOpenOptions{ooFromList});
  // Without a catalogue file the search results still get the structure.
  EXPECT_EQ(module_->MtFound->FieldCount(), 17);
  EXPECT_FALSE(window_.treeReady);
}

TEST_F(DataModuleTest, ImageListsHoldEveryIndexTheProgramNames) {
  OpenModule();
  EXPECT_EQ(module_->ImList->Count(), zorvet_pictures::kImListCount);
  EXPECT_EQ(module_->ImActList->Count(), zorvet_pictures::kImActListCount);
  EXPECT_EQ(module_->ImInfoList->Count(), 2);
  EXPECT_EQ(module_->ImInfoList->Width(), 32);
  EXPECT_EQ(module_->ImInfoList->Tag(), -1);
  // Each named picture shows something, and the two disc states differ.
  for (int i : {0, 1, 2, 4, 5, 10, 11})
    EXPECT_TRUE(zorvet_pictures::TreePicture(i).HasAlpha()) << i;
  for (int i : {3, 12, 14, 15, 16, 17, 18, 19})
    EXPECT_TRUE(zorvet_pictures::ActionPicture(i).HasAlpha()) << i;
  EXPECT_FALSE(zorvet_pictures::InfoPicture(0) == zorvet_pictures::InfoPicture(1));
  EXPECT_FALSE(zorvet_pictures::ActionPicture(14) == zorvet_pictures::ActionPicture(15));
  EXPECT_FALSE(zorvet_pictures::ActionPicture(16) == zorvet_pictures::ActionPicture(19));
}

TEST_F(DataModuleTest, TheCatalogueReloadsAndSavesByteForByte) {
  const std::string disc = temp_.MakeFolder("disc");
  temp_.Write("disc/Docs/a.txt", "abc");
  MapDisc(disc);
  OpenModule();
  ASSERT_EQ(Scan(), "");
  ASSERT_EQ(module_->SaveCatalogue(), "");
  const std::string file = catalogue_ + "/Zorvet.stbl";
  const auto first = drive_test::ReadFile(file);
  CloseModule();

  window_ = TRecordingWindow();
  OpenModule();
  EXPECT_EQ(module_->MTDir->RecordCount(), 3);
  EXPECT_EQ(module_->MTFiles->RecordCount(), 3);
  // The tree is let go while the catalogue loads and is copied, and bound
  // again (built once) when both tables are ready.
  EXPECT_EQ(window_.calls, (std::vector<String>{"UnbindTree", "BindTree", "SelectFirstNode",
                                                "FullCollapse", "FireTreeChange"}));
  EXPECT_TRUE(window_.treeReady);
  ASSERT_EQ(module_->SaveCatalogue(), "");
  EXPECT_EQ(drive_test::ReadFile(file), first);
}

TEST_F(DataModuleTest, AnEditNotYetPostedIsSavedWithTheCatalogue) {
  const std::string disc = temp_.MakeFolder("disc");
  temp_.Write("disc/a.txt", "abc");
  MapDisc(disc);
  OpenModule();
  ASSERT_EQ(Scan(), "");
  TvomMemTable* dir = module_->MTDir;
  dir->First();
  dir->Edit();
  dir->FieldByName("Comment")->SetAsString("summer 2005");
  ASSERT_EQ(module_->SaveCatalogue(), "");
  EXPECT_EQ(dir->State(), dsBrowse);
  const auto saved = drive_test::ReadFile(catalogue_ + "/Zorvet.stbl");
  EXPECT_NE(std::string(saved.begin(), saved.end()).find("summer 2005"), std::string::npos);
}

TEST_F(DataModuleTest, ACatalogueWrittenWithTextsAtFullSizeSavesByteForByte) {
  // The catalogue's tables hold texts at their length: a file written by a
  // table that holds every text at its declared size (as older versions of
  // the program did) must load and save to the same bytes, whatever the
  // texts' lengths, including texts that fill their fields, empty ones and
  // nulls.
  OpenModule();
  TvomMemTable* dir = module_->MTDir;
  ASSERT_EQ(dir->Performance(), mtpfSmall);
  TvomMemTable full(nullptr);
  full.SetPerformance(mtpfFast);
  for (TField* field : dir->Fields())
    full.FieldDefs()->Add(field->FieldName(), field->DataType(), field->Size());
  full.Open();
  const String path(500, 'p');
  const String name(255, 'n');
  const std::vector<std::vector<Variant>> rows = {
      {1, 1, "DISC_1", "1A2B:3C4D", Null(), "1A2B:3C4D", "LABEL", "CDFS", 650000000, Null(), Null(),
       700000000, 2, 11, "Disc of Photos", TDateTime(38000.5), "Add"},
      {1, 2, name, path, Null(), "12345678901234567890", name, name, 1, 32, TDateTime(36000.25),
       Null(), 1, 11, name, Null(), ""},
      {Null(), Null(), "Grüße, Åsa.txt", "1A2B:3C4D:\\Dir \"quoted\", with, commas\\", 2, "", "",
       Null(), 12, 32, TDateTime(36500.75), Null(), Null(), Null(), "", Null(), Null()},
  };
  for (const std::vector<Variant>& row : rows) full.AppendRecord(row);
  const std::string file = catalogue_ + "/Zorvet.stbl";
  // Through the module's own format, with the catalogue's settings.
  full.SaveToFileViaFormat(file, module_->CSV);
  CloseModule();
  const auto written = drive_test::ReadFile(file);

  OpenModule();
  ASSERT_EQ(module_->MTDir->RecordCount(), 3);
  EXPECT_EQ(FieldTexts(*module_->MTDir), FieldTexts(full));
  ASSERT_EQ(module_->SaveCatalogue(), "");
  EXPECT_EQ(drive_test::ReadFile(file), written);
}

TEST_F(DataModuleTest, TheWorkingCopySharesTheCataloguesTexts) {
  // A million catalogue rows are held once: the working table's records
  // point at the catalogue's until either side writes into one, and the
  // passes that read stored texts read them from the catalogue's buffers.
  const std::string disc = temp_.MakeFolder("disc");
  temp_.Write("disc/Docs/a long file name of some length.txt", "abc");
  MapDisc(disc);
  OpenModule();
  ASSERT_EQ(Scan(), "");
  ASSERT_EQ(module_->SaveCatalogue(), "");
  CloseModule();
  OpenModule();
  TvomMemTable* files = module_->MTFiles;
  ASSERT_EQ(files->RecordCount(), 3);
  EXPECT_TRUE(files->Store().AnyDataApart());
  TField* name = files->FieldByName("DirName");
  TField* path = files->FieldByName("Path");
  ASSERT_TRUE(files->Store().FieldFlags(path->FieldNo()) & mtffIndirect);
  ASSERT_TRUE(ReadsInPlace(files->Store(), name));
  ASSERT_TRUE(ReadsInPlace(files->Store(), path));
  std::vector<String> stored, shown;
  TvomIndex* index = files->CurrentIndex();
  for (Integer p = 0; p < index->Count(); ++p)
    stored.emplace_back(StoredText(files->Store(), index->Refs(p), name));
  for (files->First(); !files->Eof(); files->Next()) shown.push_back(name->AsString());
  EXPECT_EQ(stored, shown);
  EXPECT_NE(std::find(stored.begin(), stored.end(), "a long file name of some length.txt"),
            stored.end());
  // A value copied from a stored record into a field is the whole text,
  // and the write into the shared record leaves the catalogue's as it was.
  const String first(StoredText(files->Store(), index->Refs(0), name));
  files->Last();
  const String last = name->AsString();
  files->Edit();
  CopyStoredValue(files->Store(), index->Refs(0), name, name);
  files->Post();
  EXPECT_EQ(name->AsString(), first);
  TvomMemTable* dir = module_->MTDir;
  EXPECT_TRUE(dir->Locate("DirName", Variant(last), {}));
  EXPECT_EQ(dir->RecordCount(), 3);
}

TEST_F(DataModuleTest, ADamagedCatalogueIsMovedAsideAndAnEmptyOneStarts) {
  const std::string file = catalogue_ + "/Zorvet.stbl";
  // A catalogue cut off inside its field definitions.
  const std::string cut =
      "\"@@FILE VERSION@@\",\"251\"\r\n\"@@TABLEDEF START@@\"\r\n\"idparent=Integer,0,\"\"idpa";
  std::ofstream(file, std::ios::binary) << cut;
  std::ofstream(file + ".damaged") << "an older one";
  {
    TDialogScript dialogs;
    dialogs.Expect("could not be read", mrOk);
    OpenModule();
  }
  EXPECT_TRUE(module_->MTDir->Active());
  EXPECT_EQ(module_->MTDir->RecordCount(), 0);
  EXPECT_EQ(module_->MTDir->FieldCount(), 17);
  // The tree, let go for the load, shows the empty catalogue again.
  ASSERT_FALSE(window_.calls.empty());
  EXPECT_EQ(window_.calls.front(), "UnbindTree");
  EXPECT_EQ(window_.calls.back(), "BindTree");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(drive_test::ReadFile(file + ".damaged2").size(), cut.size());
  EXPECT_NE(module_->LoadProblem().find("Zorvet.stbl.damaged2"), String::npos);
  // Nothing is lost at close: the new catalogue goes where the old one was.
  EXPECT_EQ(module_->SaveCatalogue(), "");
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(DataModuleTest, ARowThatCannotBeReadCountsAsDamage) {
  const std::string file = catalogue_ + "/Zorvet.stbl";
  const auto saved = SavedCatalogue({"a.txt"});
  std::string text(saved.begin(), saved.end());
  text.replace(text.rfind("\"2\""), 3, "\"zz\"");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  {
    TDialogScript dialogs;
    dialogs.Expect("'zz' is not a valid value", mrOk);
    OpenModule();
  }
  EXPECT_EQ(module_->MTDir->RecordCount(), 0);
  EXPECT_EQ(drive_test::ReadFile(file + ".damaged").size(), text.size());
}

// A catalogue file that ends early, wherever the cut falls inside a line,
// or that holds bytes of something else, is moved aside rather than loaded
// in part and saved over at close.
TEST_F(DataModuleTest, ACutOrForeignCatalogueIsMovedAsideAndTheWholeOneLoads) {
  const std::string file = catalogue_ + "/Zorvet.stbl";
  const auto saved = SavedCatalogue({"Docs/a.txt", "Docs/b.txt"});
  const std::string whole(saved.begin(), saved.end());
  const std::size_t header = whole.find("\"idparent\"");
  const std::size_t lastRow = whole.rfind("\r\n", whole.size() - 3) + 2;
  ASSERT_NE(header, std::string::npos);

  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"after the definitions", whole.substr(0, header)},
      {"inside the header", whole.substr(0, header + 30)},
      {"inside the last row's quoted value", whole.substr(0, lastRow + 12)},
      {"between the last row's columns", whole.substr(0, whole.rfind("\",", whole.size() - 6) + 2)},
      {"inside a row in the middle", whole.substr(0, lastRow - 40)},
      {"garbage",
       "\x7f"
       "ELF\x02\x01\x01 binary \xff\xfe bytes, of another program\r\n12,34\r\n"},
      {"zeroed blocks", std::string(4096, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file + ".damaged");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    window_ = TRecordingWindow();
    {
      TDialogScript dialogs;
      dialogs.Expect("could not be read", mrOk);
      OpenModule();
    }
    EXPECT_EQ(module_->MTDir->RecordCount(), 0);
    EXPECT_EQ(drive_test::ReadFile(file + ".damaged").size(), c.bytes.size());
    EXPECT_FALSE(std::filesystem::exists(file));
    CloseModule();
  }

  // The whole file, even without its last line break, loads as it was.
  for (const std::string& bytes : {whole, whole.substr(0, whole.size() - 2)}) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    OpenModule();
    EXPECT_EQ(module_->LoadProblem(), "");
    EXPECT_EQ(module_->MTDir->RecordCount(), 4);
    ASSERT_EQ(module_->SaveCatalogue(), "");
    EXPECT_EQ(drive_test::ReadFile(file), saved);
    CloseModule();
  }
}

TEST_F(DataModuleTest, AFailedSaveIsReportedAndLeavesNoFileBehind) {
  OpenModule();
  // A folder where the file should be: the replacement cannot be renamed over it.
  std::filesystem::create_directories(catalogue_ + "/Zorvet.stbl");
  const String failure = module_->SaveCatalogue();
  EXPECT_NE(failure.find("could not be saved"), String::npos) << failure;
  EXPECT_TRUE(std::filesystem::is_directory(catalogue_ + "/Zorvet.stbl"));
  for (const auto& entry : std::filesystem::directory_iterator(catalogue_))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

TEST_F(DataModuleTest, AFullDiskIsReportedAsOneAndLeavesTheCatalogueAsItWas) {
  const std::string file = catalogue_ + "/Zorvet.stbl";
  const auto saved = SavedCatalogue({"a.txt"});
  OpenModule();
  // The save's new file is swapped for /dev/full, which refuses every write
  // as a full disk does, once the format has made it empty.
  TStream* target = nullptr;
  module_->MTDir->OnSave = [&](TDataSet*, TvomMemTableStorageType, TStream* stream) {
    target = stream;
  };
  module_->CSV->OnBeforeSave = [&](TObject*) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    ::dup2(full, dynamic_cast<THandleStream&>(*target).Handle());
    ::close(full);
  };
  const String failure = module_->SaveCatalogue();
  EXPECT_EQ(failure, "The catalogue could not be saved: The disk is full: \"" +
                         module_->CatalogueFile() + "\" cannot be written.");
  EXPECT_EQ(drive_test::ReadFile(file), saved);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(catalogue_), {}), 1);
}

TEST_F(DataModuleTest, ACatalogueBeginningWithAByteOrderMarkLoads) {
  const std::string file = catalogue_ + "/Zorvet.stbl";
  const auto saved = SavedCatalogue({"Docs/a.txt"});
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      << "\xEF\xBB\xBF" << std::string(saved.begin(), saved.end());
  OpenModule();
  EXPECT_EQ(module_->LoadProblem(), "");
  EXPECT_EQ(module_->MTDir->RecordCount(), 3);
  EXPECT_FALSE(std::filesystem::exists(file + ".damaged"));
  // Written back as Zorvet writes it, without the mark.
  ASSERT_EQ(module_->SaveCatalogue(), "");
  EXPECT_EQ(drive_test::ReadFile(file), saved);
}

// A load that runs out of memory is no reason to fail every start.
TEST_F(DataModuleTest, ALoadThatRunsOutOfMemoryCountsAsDamage) {
  const std::string file = catalogue_ + "/Zorvet.stbl";
  const auto saved = SavedCatalogue({"a.txt"});
  module_ = std::make_unique<TDmZorvet>(nullptr, catalogue_);
  module_->SetWindow(&window_);
  module_->MTDir->OnLoadRecord = [](TDataSet*, bool&) { throw std::bad_alloc(); };
  {
    TDialogScript dialogs;
    dialogs.Expect("not enough memory", mrOk);
    module_->LList->Items()->FindItem("dir")->Open();
  }
  EXPECT_TRUE(module_->MTDir->Active());
  EXPECT_EQ(module_->MTDir->RecordCount(), 0);
  EXPECT_EQ(drive_test::ReadFile(file + ".damaged"), saved);
  EXPECT_FALSE(std::filesystem::exists(file));
}

// Some 2 MB a record whatever it holds: 250 text fields of 8192 bytes.
TEST_F(DataModuleTest, ACatalogueWhoseRecordsCannotFitIsRefusedBeforeItIsLoaded) {
  const std::string file = catalogue_ + "/Zorvet.stbl";
  std::string text = "\"@@FILE VERSION@@\",\"251\"\r\n\"@@TABLEDEF START@@\"\r\n";
  std::string header;
  for (int i = 0; i < 250; ++i) {
    const std::string name = "T" + std::to_string(i);
    text += "\"" + name + "=String,8192,\"\"" + name + "\"\",\"\"\"\",8192,Data,\"\"\"\"\"\r\n";
    header += "\"" + name + "\",";
  }
  text += "\"@@TABLEDEF END@@\"\r\n" + header + "\r\n";
  for (int i = 0; i < 100; ++i) text += std::string(250, ',') + "\r\n";
  std::ofstream(file, std::ios::binary) << text;
  // The catalogue holds its texts at their length, so each row still takes
  // some 2 KB of fields at their places: as a machine of 64 KB would have
  // it, the file's 100 rows cannot fit.
  const Int64 previous = SetLoadMemoryLimit(Int64{64} << 10);
  TScopeExit restore([&] { SetLoadMemoryLimit(previous); });
  {
    TDialogScript dialogs;
    dialogs.Expect("Not enough memory", mrOk);
    OpenModule();
  }
  EXPECT_EQ(module_->MTDir->RecordCount(), 0);
  EXPECT_EQ(module_->MTDir->FieldCount(), 17);
  EXPECT_EQ(drive_test::ReadFile(file + ".damaged").size(), text.size());
}

TEST_F(DataModuleTest, ASaveRemovesWhatSavesCutShortLeftAndNothingElse) {
  const std::string file = catalogue_ + "/Zorvet.stbl";
  const std::vector<std::string> stale = {"Zorvet.stbl.tmpAb12Cd", "Zorvet.stbl.tmp000000"};
  const std::vector<std::string> kept = {"Zorvet.stbl.tmpAb12C", "Zorvet.stbl.tmp-b12Cd",
                                         "Other.stbl.tmpAb12Cd", "Zorvet.stbl.damaged"};
  for (const auto& name : stale) std::ofstream(catalogue_ + "/" + name) << "half a save";
  for (const auto& name : kept) std::ofstream(catalogue_ + "/" + name) << "not ours";
  std::filesystem::create_directory(catalogue_ + "/Zorvet.stbl.tmpFolder");
  OpenModule();
  ASSERT_EQ(module_->SaveCatalogue(), "");
  for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(catalogue_ + "/" + name));
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(catalogue_ + "/" + name));
  EXPECT_TRUE(std::filesystem::is_directory(catalogue_ + "/Zorvet.stbl.tmpFolder"));
  EXPECT_TRUE(std::filesystem::exists(file));

  // Those of a catalogue that is a link lie beside the file it names.
  const std::string elsewhere = temp_.MakeFolder("elsewhere");
  std::filesystem::rename(file, elsewhere + "/Real.stbl");
  std::filesystem::create_symlink(elsewhere + "/Real.stbl", file);
  std::ofstream(elsewhere + "/Real.stbl.tmpXy34Zw") << "half a save";
  module_->RemoveStaleSaves();
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "/Real.stbl.tmpXy34Zw"));
  EXPECT_TRUE(std::filesystem::exists(elsewhere + "/Real.stbl"));
}

TEST_F(DataModuleTest, AReadOnlyCatalogueIsNeverWrittenAndChangesAreOwned) {
  const std::string file = catalogue_ + "/Zorvet.stbl";
  const auto saved = SavedCatalogue({"a.txt"});
  std::filesystem::last_write_time(
      file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  const auto stamp = std::filesystem::last_write_time(file);
  OpenModule();
  module_->SetReadOnly(true);
  // Nothing changed: closing says nothing and writes nothing.
  EXPECT_EQ(module_->SaveCatalogue(), "");
  EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
  // A change cannot be kept, and closing says so rather than lose it quietly.
  EXPECT_EQ(module_->DeleteDisk("1A2B:3C4D"), 2);
  const String problem = module_->SaveCatalogue();
  EXPECT_NE(problem.find("cannot be saved"), String::npos) << problem;
  EXPECT_EQ(drive_test::ReadFile(file), saved);
  EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
}

TEST(CatalogueLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  drive_test::TempFolder temp;
  TCatalogueLock first, second;
  ASSERT_TRUE(first.Acquire(temp.Path()));
  EXPECT_FALSE(second.Acquire(temp.Path()));
  EXPECT_EQ(second.Error(), AlreadyRunningText);
  first.Release();
  EXPECT_TRUE(second.Acquire(temp.Path()));
  EXPECT_FALSE(first.Acquire(temp.Path() + "/missing-folder"));
  EXPECT_NE(first.Error().find("cannot be opened"), String::npos);
}

TEST(ZorvetRoutinesTest, SizeToText) {
  const std::pair<Int64, const char*> cases[] = {
      {0, "0 Bytes "},
      {1536, "1 KB 512 Bytes "},
      {1048576, "1 MB 0 KB 0 Bytes "},
      {Int64{3} << 30, "3 GB 0 MB 0 KB 0 Bytes "},
      {(Int64{2} << 30) + 5, "2 GB 0 MB 0 KB 5 Bytes "},
      // Beyond the 65535 GiB that 16-bit parts would have wrapped at.
      {Int64{70000} << 30, "70000 GB 0 MB 0 KB 0 Bytes "},
      {-5, "-5 Bytes "},
  };
  for (const auto& [size, text] : cases) EXPECT_EQ(SizeToText(size), text) << size;
}

TEST(ZorvetRoutinesTest, ReplaceAll) {
  const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
      {"D:\\a\\D:\\b", "D:\\", "SN:\\", "SN:\\a\\SN:\\b"},
      {"aaa", "a", "aa", "aaaaaa"},  // inserted text is not searched again
      {"abc", "", "x", "abc"},
      {"abc", "B", "x", "abc"},  // case-sensitive
      {"", "a", "b", ""},
  };
  for (const auto& [s, from, to, result] : cases) EXPECT_EQ(ReplaceAll(s, from, to), result);
}

TEST(ZorvetRoutinesTest, FileDateTimeIsTheLastWriteOrZero) {
  drive_test::TempFolder temp;
  const std::string file = temp.Write("dated.txt", "x");
  const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(file, when);
  const TDateTime stamp = FileDateTime(file);
  EXPECT_NEAR(stamp, Now() - 2.0, 1.0 / 24);
  EXPECT_EQ(FileDateTime(temp / "missing.txt"), 0.0);
}

}  // namespace
