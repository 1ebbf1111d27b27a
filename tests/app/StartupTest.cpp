// The program's start: every module it needs, in its order, and threads'
// calls reaching the main thread through the message loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/Startup.h"
#include "catalog/FindFile.h"
#include "catalog/TableList.h"
#include "catalog/VolumeInformation.h"
#include "memtable/BinaryStreamFormat.h"
#include "memtable/CsvStreamFormat.h"
#include "memtable/MemTable.h"
#include "platform/controls/Application.h"
#include "platform/controls/Screen.h"
#include "platform/display/NullDisplay.h"
#include "platform/rtl/PropertyRegistry.h"
#include "platform/rtl/Thread.h"
#include "platform/win/Message.h"
#include "tests/app/MainWindowSupport.h"
#include "ui/PickButton.h"
#include "ui/Placemnt.h"
#include "ui/ZxCursors.h"
#include "ui/ZxHook.h"
#include "ui/slDBTree.h"
#include "ui/zAPIBalloon.h"

namespace {

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() { InitializeModules(ZorvetModules()); }
  ~StartupTest() override { FinalizeModules(); }
  TNullDisplay display_;
};

TEST(StartupOrderTest, TheControlLayerStartsFirstAndThePropertiesLast) {
  std::vector<String> names;
  for (const TModuleInit& m : ZorvetModules()) names.push_back(m.Name);
  const std::vector<String> expected{"Controls",   "DateUtil",    "ZxCursors",
                                     "ZxHook",     "Placemnt",    "slTree",
                                     "PickButton", "zAPIBalloon", "Published properties"};
  EXPECT_EQ(names, expected);
}

TEST_F(StartupTest, EveryModuleTheProgramNeedsIsStarted) {
  ASSERT_NE(Application, nullptr);
  ASSERT_NE(Screen, nullptr);
  // The extra cursors and the tree's copy cursor are registered.
  for (TCursor cursor : {crZxHand, crZxDrag, crSLTreeDragCopy})
    EXPECT_NE(Screen->Cursors(cursor), Screen->Cursors(crDefault)) << cursor;

  // Every component the forms store publishes its properties.
  TComponent owner(nullptr);
  const struct {
    std::function<TObject*()> make;
    const char* property;
  } published[] = {
      {[&] { return new TvomMemTable(&owner); }, "DesignActivation"},
      {[&] { return new TvomCSVStreamFormat(&owner); }, "CSVQuote"},
      {[&] { return new TvomBinaryStreamFormat(&owner); }, "BufferSize"},
      {[&] { return new TLList(&owner); }, "Items"},
      {[&] { return new TFindFile(&owner); }, "Recurse"},
      {[&] { return new TVolumeInformation(&owner); }, "Drive"},
      {[&] { return new TslDBTreeView(&owner); }, "KeyField"},
      {[&] { return new TFormStorage(&owner); }, "StoredProps"},
      {[&] { return new TPickEdit(&owner); }, "ButtonsIn"},
      {[&] { return new TzAPIBalloon(&owner); }, "TimeOut"},
      {[&] { return new TZxWindowHook(&owner); }, "Active"},
  };
  for (const auto& p : published) {
    TObject* object = p.make();
    EXPECT_NE(GetPropInfo(object, p.property), nullptr) << p.property;
  }
}

TEST_F(StartupTest, AThreadsCallRunsWhenTheLoopGoesIdle) {
  WireSynchronize();
  std::atomic<bool> ran{false};
  std::thread worker([&] { TThread::Synchronize([&] { ran = true; }); });
  // The call wakes the loop with a message; the loop's idle step runs it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  MSG msg;
  while (!ran && std::chrono::steady_clock::now() < deadline) {
    if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      Application->ProcessMessages();
      Application->DoIdle();
    }
    std::this_thread::yield();
  }
  const bool ranInLoop = ran;
  // A failure must not leave the worker waiting for ever.
  if (!ran) CheckSynchronize();
  worker.join();
  UnwireSynchronize();
  EXPECT_TRUE(ranInLoop);
}

TEST_F(MainWindowTest, AStartRemovesWhatSavesCutShortLeftBesideTheCatalogue) {
  std::ofstream(CatalogueFile() + ".tmpQ1w2E3") << "half a save";
  std::ofstream(CatalogueFile() + ".keep") << "not ours";
  Start();
  EXPECT_FALSE(std::filesystem::exists(CatalogueFile() + ".tmpQ1w2E3"));
  EXPECT_TRUE(std::filesystem::exists(CatalogueFile() + ".keep"));
  EXPECT_FALSE(Module().ReadOnly());
}

// A folder its user cannot write (as read-only media are to everyone);
// root writes everywhere, so these run as the user nobody (CMakeLists.txt).
class ReadOnlyCatalogueUnprivileged : public MainWindowTest {
 protected:
  void SetUp() override {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into every folder";
  }
  void TearDown() override {
    std::filesystem::permissions(catalogue_, std::filesystem::perms::owner_all);
  }
  void MakeReadOnly() {
    std::filesystem::permissions(
        catalogue_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
};

TEST_F(ReadOnlyCatalogueUnprivileged, TheLockIsNotNeededAndSaysWhy) {
  MakeReadOnly();
  TCatalogueLock lock;
  ASSERT_TRUE(lock.Acquire(catalogue_));
  EXPECT_TRUE(lock.ReadOnly());
  EXPECT_FALSE(lock.Held());
  EXPECT_NE(lock.Error().find("cannot be written"), String::npos) << lock.Error();
  EXPECT_FALSE(std::filesystem::exists(CatalogueFile() + ".lock"));
}

TEST_F(ReadOnlyCatalogueUnprivileged, ACatalogueBesideAReadOnlyProgramIsTheOneOpened) {
  // An installed program's folder holds no catalogue: the data folder
  // serves. A program on read-only media with its catalogue beside it opens
  // that one, to browse, and not an empty one elsewhere.
  ScopedEnv env;
  env.Set("XDG_DATA_HOME", (catalogue_ + "/data/").c_str());
  const String program = catalogue_ + "/bin/";
  std::filesystem::create_directories(program);
  chmod(program.c_str(), 0555);
  EXPECT_EQ(DefaultCatalogueFolder(program), catalogue_ + "/data/zorvet/");
  chmod(program.c_str(), 0755);
  std::ofstream(program + CatalogueFileName) << "";
  chmod(program.c_str(), 0555);
  EXPECT_EQ(DefaultCatalogueFolder(program), program);
  chmod(program.c_str(), 0755);
  EXPECT_EQ(DefaultCatalogueFolder(program), program);
}

TEST_F(ReadOnlyCatalogueUnprivileged, TheCatalogueOpensToBrowseAndIsNeverWritten) {
  MapDisc(MakeDisc("disc"));
  Start();
  PickDrive();
  PressScan();
  Close();
  std::ofstream(CatalogueFile() + ".tmpQ1w2E3") << "half a save";
  const auto saved = drive_test::ReadFile(CatalogueFile());
  MakeReadOnly();
  {
    TDialogScript dialogs;
    dialogs.Expect("cannot be saved", mrOk);
    TMnFrm& w = Start();
    EXPECT_TRUE(w.Visible());
  }
  EXPECT_TRUE(Module().ReadOnly());
  EXPECT_GT(Window().DBTree->Items()->Count(), 0);
  EXPECT_EQ(Module().MTDir->RecordCount(), 9);
  // Closing untouched asks nothing.
  Close();
  EXPECT_EQ(drive_test::ReadFile(CatalogueFile()), saved);

  // A change cannot be saved: closing says so before it is lost.
  {
    TDialogScript dialogs;
    dialogs.Expect("cannot be saved", mrOk);
    Start();
  }
  Module().DeleteDisk("1A2B:3C4D");
  {
    TDialogScript dialogs;
    dialogs.Expect("Close Zorvet anyway?", mrYes);
    Close();
    EXPECT_NE(dialogs.Seen.at(0).Text.find("cannot be saved"), String::npos);
  }
  EXPECT_EQ(drive_test::ReadFile(CatalogueFile()), saved);
  EXPECT_TRUE(std::filesystem::exists(CatalogueFile() + ".tmpQ1w2E3"));
}

}  // namespace
