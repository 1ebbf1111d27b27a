// A disc's walk turned into catalogue rows, rescans, failures and deletion.
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "catalog/FindFile.h"
#include "memtable/Index.h"
#include "memtable/RecordStore.h"
#include "platform/rtl/Paths.h"
#include "tests/app/AppTestSupport.h"

namespace {

class ScanTest : public AppTest {
 protected:
  // Photos/2004/a.jpg (5 bytes), Photos/b.txt (3), top.txt (2) in the root.
  std::string MakeDisc() {
    const std::string disc = temp_.MakeFolder("disc");
    temp_.Write("disc/Photos/2004/a.jpg", "12345");
    temp_.Write("disc/Photos/b.txt", "abc");
    temp_.Write("disc/top.txt", "xy");
    return disc;
  }
};

TEST_F(ScanTest, FirstScanBuildsRootFolderAndFileRows) {
  MapDisc(MakeDisc());
  OpenModule();
  ASSERT_EQ(Scan(), "");
  const auto rows = Rows(module_->MTDir);
  ASSERT_EQ(rows.size(), 6u);

  const TRow* root = Find(rows, "MYDISC");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->id, 2);  // an empty catalogue starts at 2
  EXPECT_EQ(root->idparent, 2);
  EXPECT_EQ(root->path, "1A2B:3C4D");
  EXPECT_EQ(root->imIndex, 2);
  EXPECT_EQ(root->fileSize, 10);
  EXPECT_EQ(root->totalSize, 700 * 1024 * 1024);

  const TRow* photos = Find(rows, "Photos");
  const TRow* year = Find(rows, "2004");
  ASSERT_TRUE(photos && year);
  EXPECT_EQ(photos->idparent, root->id);
  EXPECT_EQ(photos->path, "1A2B:3C4D:\\Photos\\");
  EXPECT_EQ(photos->imIndex, 1);
  EXPECT_EQ(year->idparent, photos->id);
  EXPECT_EQ(year->path, "1A2B:3C4D:\\Photos\\2004\\");

  const TRow* top = Find(rows, "top.txt");
  const TRow* a = Find(rows, "a.jpg");
  ASSERT_TRUE(top && a);
  EXPECT_EQ(top->path, "1A2B:3C4D:\\");
  EXPECT_EQ(top->idfile, root->id);
  EXPECT_EQ(top->id, -1);
  EXPECT_EQ(a->idfile, year->id);
  EXPECT_EQ(a->fileSize, 5);
  EXPECT_EQ(a->sn, "1A2B:3C4D");
  // The file's own date, read from the disc.
  module_->MTDir->Locate("dirname", Variant(String("a.jpg")), TLocateOptions{});
  EXPECT_NEAR(module_->MTDir->FieldByName("DateCreated")->AsDateTime(), Now(), 1.0 / 24);

  // The working copy was taken before the root's sizes were written.
  const auto copied = Rows(module_->MTFiles);
  const TRow* copiedRoot = Find(copied, "MYDISC");
  ASSERT_NE(copiedRoot, nullptr);
  EXPECT_EQ(copiedRoot->fileSize, -1);
  EXPECT_EQ(copiedRoot->totalSize, -1);
  EXPECT_EQ(copied.size(), 6u);

  EXPECT_TRUE(window_.treeReady);
  EXPECT_EQ(window_.bound, module_->DSDir);
  EXPECT_EQ(window_.gaugeMax, 700 * 1024 * 1024);
  EXPECT_EQ(window_.status[1], "R:\\Photos\\2004\\a.jpg");
}

TEST_F(ScanTest, RescanReplacesTheDiskAndKeepsOthers) {
  MapDisc(MakeDisc());
  OpenModule();
  ASSERT_EQ(Scan(), "");
  ASSERT_EQ(Scan("0000:0001", "OTHER"), "");  // a second disk from the same folder
  temp_.Write("disc/new.txt", "n");
  ASSERT_EQ(Scan(), "");
  const auto rows = Rows(module_->MTDir);
  Integer mine = 0, other = 0, largestOther = 0, smallestMine = 1 << 30;
  for (const TRow& row : rows) {
    if (row.sn == "1A2B:3C4D") {
      ++mine;
      if (row.id >= 0) smallestMine = std::min(smallestMine, row.id);
    } else {
      ++other;
      largestOther = std::max(largestOther, row.id);
    }
  }
  EXPECT_EQ(mine, 7);
  EXPECT_EQ(other, 6);
  // New ids start above the largest id outside the disk, skipping one.
  EXPECT_EQ(smallestMine, largestOther + 2);
  EXPECT_NE(Find(rows, "new.txt"), nullptr);
}

TEST_F(ScanTest, FoldersOfTheSameNameOrDifferingInCaseGetTheirOwnParents) {
  const std::string disc = temp_.MakeFolder("disc");
  temp_.Write("disc/One/Same/x.txt");
  temp_.Write("disc/Two/Same/y.txt");
  temp_.Write("disc/Photos/inUpper/u.txt");
  temp_.Write("disc/photos/inLower/l.txt");
  MapDisc(disc);
  OpenModule();
  ASSERT_EQ(Scan(), "");
  const auto rows = Rows(module_->MTDir);
  auto idOfPath = [&](const String& path) {
    for (const TRow& row : rows)
      if (row.path == path && row.id >= 0) return row.id;
    return -2;
  };
  auto parentOf = [&](const String& path) {
    for (const TRow& row : rows)
      if (row.path == path && row.id >= 0) return row.idparent;
    return -3;
  };
  const String disk = "1A2B:3C4D:\\";
  EXPECT_EQ(parentOf(disk + "One\\Same\\"), idOfPath(disk + "One\\"));
  EXPECT_EQ(parentOf(disk + "Two\\Same\\"), idOfPath(disk + "Two\\"));
  EXPECT_EQ(parentOf(disk + "Photos\\inUpper\\"), idOfPath(disk + "Photos\\"));
  EXPECT_EQ(parentOf(disk + "photos\\inLower\\"), idOfPath(disk + "photos\\"));
  EXPECT_NE(idOfPath(disk + "Photos\\"), idOfPath(disk + "photos\\"));
}

TEST_F(ScanTest, DeepFoldersKeepTheirTrueParentsThoughTheirPathsAreCut) {
  const std::string disc = temp_.MakeFolder("disc");
  // 40 levels of 20 characters: 840 characters, far beyond the field's 500.
  drive_test::MakeDeepTree(disc, 40, [](int level) {
    return "level-" + std::string(10, 'a' + level % 26) + "-" + std::to_string(100 + level);
  });
  MapDisc(disc);
  OpenModule();
  ASSERT_EQ(Scan(), "");
  std::map<String, TRow> folders;
  for (const TRow& row : Rows(module_->MTDir))
    if (row.id >= 0) folders[row.dirname] = row;
  ASSERT_EQ(folders.size(), 41u);
  for (int level = 1; level < 40; ++level) {
    auto name = [](int l) {
      return "level-" + std::string(10, 'a' + l % 26) + "-" + std::to_string(100 + l);
    };
    EXPECT_EQ(folders[name(level)].idparent, folders[name(level - 1)].id) << level;
    EXPECT_LE(folders[name(level)].path.size(), 500u);
  }
  const auto all = Rows(module_->MTDir);
  const TRow* bottom = Find(all, "bottom");
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->idfile, folders[String("level-") + std::string(10, 'a' + 39 % 26) + "-139"].id);
}

TEST_F(ScanTest, AFailedScanLeavesTheCatalogueAsItWas) {
  const std::string disc = MakeDisc();
  MapDisc(disc);
  OpenModule();
  ASSERT_EQ(Scan(), "");
  const auto before = Saved("before.csv");
  const auto rowsBefore = Rows(module_->MTDir);

  // A file the 32-bit size field cannot hold, found after other rows were added.
  const std::string big = temp_ / "disc/Photos/2004/huge.iso";
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, (Int64{5} << 30) - 1), 0);  // sparse: costs no space
  ::close(fd);
  window_.treeReady = false;
  const String failure = Scan();
  EXPECT_NE(failure.find("holds 5.4 GB; the catalogue stores sizes below 2 GB"), String::npos)
      << failure;
  EXPECT_EQ(Saved("after.csv"), before);
  EXPECT_EQ(Rows(module_->MTDir).size(), rowsBefore.size());
  EXPECT_TRUE(window_.treeReady);
  EXPECT_EQ(window_.bound, module_->DSDir);
}

// A rescan that could not read the whole disc: the walk passes over what it
// cannot read, and the scan must then keep the disk's rows instead of
// taking the part it read for the whole.
class ScanOfAPartlyReadableDisc : public ScanTest {
 protected:
  void SetUp() override {
    MapDisc(MakeDisc());
    OpenModule();
    ASSERT_EQ(Scan(), "");
    before_ = Saved("before.csv");
    rows_ = Rows(module_->MTDir).size();
  }
  // The catalogue holds exactly what it held after the first scan.
  void ExpectRowsKept() {
    EXPECT_EQ(Saved("after.csv"), before_);
    EXPECT_EQ(Rows(module_->MTDir).size(), rows_);
    EXPECT_EQ(Rows(module_->MTFiles).size(), rows_);
    EXPECT_TRUE(window_.treeReady);
    EXPECT_EQ(window_.bound, module_->DSDir);
  }
  std::vector<unsigned char> before_;
  std::size_t rows_ = 0;
};

TEST_F(ScanOfAPartlyReadableDisc, AFolderGoneDuringTheWalkKeepsTheDisksRows) {
  // Photos is queued when the root is listed, and goes (a disc taken out,
  // a network folder dropped) before the walk reaches it.
  auto rowHandler = module_->FindFile->OnNewPath;
  module_->FindFile->OnNewPath = [&](TObject* sender, const String& path, bool& abort) {
    rowHandler(sender, path, abort);
    if (path == "R:\\") std::filesystem::remove_all(temp_ / "disc/Photos");
  };
  const String failure = Scan();
  EXPECT_EQ(failure,
            "The disc could not be scanned: the folder R:\\Photos\\ could not be read; the "
            "disc's rows in the catalogue are kept as they were");
  ExpectRowsKept();
}

TEST_F(ScanOfAPartlyReadableDisc, ADiscWhoseRootIsGoneKeepsTheDisksRows) {
  std::filesystem::remove_all(temp_ / "disc");
  const String failure = Scan();
  EXPECT_NE(failure.find("the folder R:\\ could not be read"), String::npos) << failure;
  ExpectRowsKept();
}

TEST_F(ScanOfAPartlyReadableDisc, EveryFolderThatFailedIsNamed) {
  for (int i = 0; i < 12; ++i) temp_.MakeFolder("disc/Photos/2004/d" + std::to_string(10 + i));
  auto rowHandler = module_->FindFile->OnNewPath;
  module_->FindFile->OnNewPath = [&](TObject* sender, const String& path, bool& abort) {
    rowHandler(sender, path, abort);
    if (path == "R:\\Photos\\2004\\")
      for (int i = 0; i < 12; ++i)
        std::filesystem::remove(temp_ / ("disc/Photos/2004/d" + std::to_string(10 + i)));
  };
  const String failure = Scan();
  EXPECT_NE(failure.find("12 folders could not be read (R:\\Photos\\2004\\d10\\, "
                         "R:\\Photos\\2004\\d11\\, "),
            String::npos)
      << failure;
  EXPECT_NE(failure.find("R:\\Photos\\2004\\d19\\, and 2 more)"), String::npos) << failure;
  ExpectRowsKept();
}

// A folder its user cannot read: root reads every folder, so this runs as
// the user nobody (suites named *Unprivileged, see CMakeLists.txt).
class ScanOfAPartlyReadableDiscUnprivileged : public ScanOfAPartlyReadableDisc {
 protected:
  void SetUp() override {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    ScanOfAPartlyReadableDisc::SetUp();
  }
};

TEST_F(ScanOfAPartlyReadableDiscUnprivileged, AFolderThatCannotBeReadKeepsTheDisksRows) {
  ASSERT_EQ(::chmod((temp_ / "disc/Photos").c_str(), 0), 0);
  const String failure = Scan();
  EXPECT_NE(failure.find("the folder R:\\Photos\\ could not be read"), String::npos) << failure;
  ExpectRowsKept();
}

TEST_F(ScanOfAPartlyReadableDiscUnprivileged, AFolderListedButNotEnteredKeepsTheDisksRows) {
  ASSERT_EQ(::chmod((temp_ / "disc/Photos").c_str(), 0444), 0);
  const String failure = Scan();
  EXPECT_NE(failure.find("the folder R:\\Photos\\ could not be read"), String::npos) << failure;
  ExpectRowsKept();
}

// A Linux name holds up to 255 bytes; its characters that Windows forbids
// are shown in three bytes each, which the name field cannot always hold.
TEST_F(ScanTest, ANameLongerThanTheNameFieldIsRefusedNotCut) {
  const std::string disc = MakeDisc();
  // Shown in exactly 255 bytes: kept whole.
  const std::string fits(85, ':');
  temp_.Write("disc/" + fits, "f");
  MapDisc(disc);
  OpenModule();
  ASSERT_EQ(Scan(), "");
  const auto rows = Rows(module_->MTDir);
  ASSERT_EQ(NativeNameToWindows(fits).size(), 255u);
  EXPECT_NE(Find(rows, NativeNameToWindows(fits)), nullptr);
  const auto before = Saved("before.csv");

  // 255 bytes on the disc, 455 as shown.
  const std::string file = std::string(100, ':') + std::string(155, 'a');
  temp_.Write("disc/Photos/" + file, "x");
  const String failure = Scan();
  EXPECT_EQ(failure, "The disc could not be scanned: The name of \"R:\\Photos\\" +
                         NativeNameToWindows(file) +
                         "\" takes 455 bytes; the catalogue stores names of up to 255 bytes");
  EXPECT_EQ(Saved("after.csv"), before);

  // A folder's name too.
  std::filesystem::remove(temp_ / ("disc/Photos/" + file));
  const std::string folder = std::string(90, '?');
  temp_.MakeFolder("disc/" + folder);
  EXPECT_NE(Scan().find("takes 270 bytes"), String::npos);
  EXPECT_EQ(Saved("after.csv"), before);
}

TEST_F(ScanTest, ARescanKeepsTheCommentsOfTheDiskAndItsFolders) {
  MapDisc(MakeDisc());
  OpenModule();
  ASSERT_EQ(Scan(), "");
  ASSERT_EQ(Scan("0000:0001", "OTHER"), "");
  auto comment = [&](const String& name, const String& serial) -> String {
    if (!module_->MTDir->Locate("dirname;SN", VarArrayOf({name, serial}), TLocateOptions{}))
      return "(no row)";
    return module_->MTDir->FieldByName("Comment")->AsString();
  };
  auto write = [&](const String& name, const String& serial, const String& text) {
    ASSERT_TRUE(module_->MTDir->Locate("dirname;SN", VarArrayOf({name, serial}), TLocateOptions{}));
    module_->MTDir->Edit();
    module_->MTDir->FieldByName("Comment")->SetAsString(text);
    module_->MTDir->Post();
  };
  write("MYDISC", "1A2B:3C4D", "holiday 2004, box 3");
  write("2004", "1A2B:3C4D", "the good ones");
  write("OTHER", "0000:0001", "not this one");

  temp_.Write("disc/Photos/2004/new.jpg", "n");
  ASSERT_EQ(Scan(), "");
  EXPECT_NE(Find(Rows(module_->MTDir), "new.jpg"), nullptr);
  EXPECT_EQ(comment("MYDISC", "1A2B:3C4D"), "holiday 2004, box 3");
  EXPECT_EQ(comment("2004", "1A2B:3C4D"), "the good ones");
  EXPECT_EQ(comment("Photos", "1A2B:3C4D"), "");
  EXPECT_EQ(comment("OTHER", "0000:0001"), "not this one");
  // The working copy, on which the search runs, has them too.
  ASSERT_TRUE(module_->MTFiles->Locate("dirname;SN", VarArrayOf({"MYDISC", "1A2B:3C4D"}),
                                       TLocateOptions{}));
  EXPECT_EQ(module_->MTFiles->FieldByName("Comment")->AsString(), "holiday 2004, box 3");

  // A disc relabelled and rescanned is the same disc: its comment stays.
  ASSERT_EQ(Scan("1A2B:3C4D", "RENAMED"), "");
  EXPECT_EQ(comment("RENAMED", "1A2B:3C4D"), "holiday 2004, box 3");
  // The other disc's comment goes to no other disc.
  ASSERT_EQ(Scan("0000:0002", "THIRD"), "");
  EXPECT_EQ(comment("THIRD", "0000:0002"), "");
}

TEST_F(ScanTest, ADiscTooLargeForTheSizeFieldsIsRefusedBeforeAnyChange) {
  MapDisc(MakeDisc(), "1A2B3C4D", "MYDISC", ":size=4700000000");
  OpenModule();
  const String failure = Scan();
  EXPECT_EQ(failure, "This disc holds 4.7 GB; the catalogue stores sizes below 2 GB");
  EXPECT_EQ(module_->MTDir->RecordCount(), 0);
}

TEST_F(ScanTest, NoDriveOrNoDiskChangesNothing) {
  MapDisc(MakeDisc());
  OpenModule();
  module_->SetDriveRoot("");
  EXPECT_EQ(module_->ScanDrive(), "Please, select disk letter");
  module_->SetDriveRoot("R:\\");
  module_->SetSerialNumber("");
  EXPECT_EQ(module_->ScanDrive(), "No disk!");
  EXPECT_EQ(module_->MTDir->RecordCount(), 0);
}

TEST_F(ScanTest, DeleteDiskRemovesOnlyThatDisksRows) {
  MapDisc(MakeDisc());
  OpenModule();
  ASSERT_EQ(Scan(), "");
  ASSERT_EQ(Scan("0000:0001", "OTHER"), "");
  EXPECT_EQ(module_->DeleteDisk("1a2b:3c4d"), 6);  // the serial's case does not matter
  const auto rows = Rows(module_->MTDir);
  ASSERT_EQ(rows.size(), 6u);
  for (const TRow& row : rows) EXPECT_EQ(row.sn, "0000:0001");
  EXPECT_EQ(window_.status[1], "6");
  // The working copy keeps the deleted disk until the next scan.
  EXPECT_EQ(module_->MTFiles->RecordCount(), 12);
}

// A disk between two others goes in one pass, or row by row when the table
// has a handler that must see each delete; either way the rows left are the
// others in their order and the table stands past its last row.
TEST_F(ScanTest, DeleteDiskLeavesTheOtherRowsInOrderInOnePassOrRowByRow) {
  MapDisc(MakeDisc());
  OpenModule();
  ASSERT_EQ(Scan(), "");
  ASSERT_EQ(Scan("0000:0001", "OTHER"), "");
  ASSERT_EQ(Scan("0000:0002", "THIRD"), "");
  auto key = [](const TRow& r) { return std::tuple(r.sn, r.dirname, r.id, r.idparent); };
  auto keysWithout = [&](const String& sn) {
    std::vector<decltype(key(TRow{}))> keys;
    for (const TRow& row : Rows(module_->MTDir))
      if (row.sn != sn) keys.push_back(key(row));
    return keys;
  };
  auto keys = [&] { return keysWithout(""); };

  auto expected = keysWithout("0000:0001");
  module_->MTDir->First();
  EXPECT_EQ(module_->DeleteDisk("0000:0001"), 6);
  EXPECT_TRUE(module_->MTDir->Eof());
  EXPECT_EQ(keys(), expected);
  EXPECT_EQ(window_.status[1], "12");

  Integer deletes = 0;
  module_->MTDir->AfterDelete = [&](TDataSet*) { ++deletes; };
  expected = keysWithout("0000:0002");
  module_->MTDir->First();
  EXPECT_EQ(module_->DeleteDisk("0000:0002"), 6);
  EXPECT_TRUE(module_->MTDir->Eof());
  EXPECT_EQ(deletes, 6);
  EXPECT_EQ(keys(), expected);
  EXPECT_EQ(window_.status[1], "6");
  module_->MTDir->AfterDelete = nullptr;
}

// MTFiles after a scan holds the catalogue's rows whether the scan copied
// the whole catalogue or brought the copy up to date; only the new disk's
// root lacks its sizes there.
TEST_F(ScanTest, TheWorkingCopyFollowsScansDeletionsAndEdits) {
  MapDisc(MakeDisc());
  OpenModule();
  auto key = [](const TRow& r) {
    return std::tuple(r.sn, r.path, r.dirname, r.id, r.idparent, r.idfile, r.fileSize, r.totalSize,
                      r.imIndex);
  };
  auto sorted = [&](std::vector<TRow> rows) {
    std::sort(rows.begin(), rows.end(),
              [&](const TRow& a, const TRow& b) { return key(a) < key(b); });
    return rows;
  };
  // The catalogue's rows as the copy must hold them: the root of the disk
  // scanned last without its sizes.
  auto expectInStep = [&](const String& lastRoot) {
    std::vector<TRow> expected = Rows(module_->MTDir);
    for (TRow& row : expected)
      if (row.dirname == lastRoot && row.id >= 0 && row.id == row.idparent)
        row.fileSize = row.totalSize = -1;
    const auto copied = sorted(Rows(module_->MTFiles));
    expected = sorted(expected);
    ASSERT_EQ(copied.size(), expected.size());
    for (std::size_t i = 0; i < copied.size(); ++i)
      EXPECT_EQ(key(copied[i]), key(expected[i])) << copied[i].dirname;
  };

  ASSERT_EQ(Scan(), "");
  ASSERT_EQ(Scan("0000:0001", "OTHER"), "");
  expectInStep("OTHER");
  // The rows of the disk scanned last come at the end, in the walk's order.
  const auto copied = Rows(module_->MTFiles);
  ASSERT_EQ(copied.size(), 12u);
  const std::vector<String> walk = {"OTHER", "top.txt", "Photos", "b.txt", "2004", "a.jpg"};
  for (std::size_t i = 0; i < walk.size(); ++i) EXPECT_EQ(copied[6 + i].dirname, walk[i]);
  // They went in as stored, sharing the catalogue's data as a whole copy does.
  EXPECT_TRUE(TvomCommon::SharesData(module_->MTFiles->CurrentIndex()->Refs(11)));

  EXPECT_EQ(module_->DeleteDisk("1A2B:3C4D"), 6);
  temp_.Write("disc/new.txt", "n");
  ASSERT_EQ(Scan("0000:0001", "OTHER"), "");  // a rescan of a disk just scanned
  expectInStep("OTHER");
  ASSERT_EQ(Scan(), "");
  expectInStep("MYDISC");

  // A change made to the catalogue outside the scan reaches the copy too.
  ASSERT_TRUE(module_->MTDir->Locate("dirname", Variant(String("OTHER")), TLocateOptions{}));
  module_->MTDir->Edit();
  module_->MTDir->FieldByName("Comment")->SetAsString("my notes");
  module_->MTDir->Post();
  ASSERT_TRUE(
      module_->MTDir->Locate("dirname;SN", VarArrayOf({"b.txt", "0000:0001"}), TLocateOptions{}));
  module_->MTDir->Delete();
  ASSERT_EQ(Scan(), "");
  expectInStep("MYDISC");
  ASSERT_TRUE(module_->MTFiles->Locate("dirname", Variant(String("OTHER")), TLocateOptions{}));
  EXPECT_EQ(module_->MTFiles->FieldByName("Comment")->AsString(), "my notes");

  // A failed scan leaves both as they were, and the next one still matches.
  const auto before = Rows(module_->MTFiles).size();
  const std::string big = temp_ / "disc/huge.iso";
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, Int64{3} << 30), 0);
  ::close(fd);
  EXPECT_NE(Scan("0000:0002", "THIRD"), "");
  EXPECT_EQ(Rows(module_->MTFiles).size(), before);
  ASSERT_EQ(::unlink(big.c_str()), 0);
  ASSERT_EQ(Scan("0000:0001", "OTHER"), "");
  expectInStep("OTHER");
}

TEST_F(ScanTest, ADiskWithoutLabelStillGetsItsFileSystem) {
  MapDisc(MakeDisc());
  OpenModule();
  ASSERT_EQ(Scan("1A2B:3C4D", ""), "");
  module_->MTDir->First();  // sorted on id: the file rows (null ids) first
  ASSERT_TRUE(module_->MTDir->Locate("id", Variant(2), TLocateOptions{}));
  EXPECT_EQ(module_->MTDir->FieldByName("dirname")->AsString(), "");
  EXPECT_EQ(module_->MTDir->FieldByName("FileSystem")->AsString(), "CDFS");
}

}  // namespace
