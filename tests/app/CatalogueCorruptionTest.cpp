// tests/app/CatalogueCorruptionTest.cpp
//
// A real catalogue file, damaged in many ways (bytes changed at positions
// all through it, the file cut at many lengths), opened as the program opens
// it at start and saved as it saves it at close. Each damaged copy is either
// refused (moved aside whole, the program starting with an empty catalogue)
// or loaded; nothing crashes, and the bytes of the damaged copy are never
// lost: they stay aside, or the catalogue saved over them holds them again.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/controls/Dialogs.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Bytes = std::vector<unsigned char>;

class CatalogueCorruptionTest : public AppTest {
 protected:
  // Every save syncs the file to the disk; over a thousand of them go to a
  // folder in memory where there is one.
  CatalogueCorruptionTest() {
    std::string pattern = "/dev/shm/zorvet-catalogue-XXXXXX";
    if (std::filesystem::is_directory("/dev/shm") && mkdtemp(pattern.data())) {
      memory_folder_ = pattern;
      catalogue_ = memory_folder_;
      file_ = catalogue_ + "/Zorvet.stbl";
    }
  }
  ~CatalogueCorruptionTest() override {
    CloseModule();
    std::error_code ignored;
    if (!memory_folder_.empty()) std::filesystem::remove_all(memory_folder_, ignored);
  }

  // A catalogue of one scanned disc whose names need the format's quoting
  // and more than ASCII, saved by the module and read back.
  Bytes MakeCatalogue() {
    const std::string disc = temp_.MakeFolder("disc");
    for (const char* name : {"Docs/a.txt", "Docs/notes, draft.txt", "Music/say \"hi\".mp3",
                             "Music/Äpfel und Öl.ogg", "top.bin"})
      temp_.Write(std::string("disc/") + name, "abcdef");
    MapDisc(disc);
    OpenModule();
    EXPECT_EQ(Scan(), "");
    EXPECT_EQ(module_->SaveCatalogue(), "");
    rows_ = module_->MTDir->RecordCount();
    CloseModule();
    return drive_test::ReadFile(file_);
  }

  // Opens the module over `bytes` as the catalogue file and saves at the
  // end as the program does at close; the failures found, one per line.
  std::string OpenAndClose(const Bytes& bytes) {
    for (const auto& entry : std::filesystem::directory_iterator(catalogue_))
      std::filesystem::remove_all(entry.path());
    std::ofstream(file_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    std::vector<String> dialogs;
    TDialogResponder previous = SetDialogResponder([&](const TDialogInfo& d) {
      dialogs.push_back(d.Text);
      return mrOk;
    });
    window_ = TRecordingWindow();
    OpenModule();
    SetDialogResponder(std::move(previous));

    std::string faults;
    auto fault = [&](const std::string& what) { faults += what + "\n"; };
    TvomMemTable* dir = module_->MTDir;
    if (!dir->Active()) fault("the catalogue table is not open");
    const bool refused = !module_->LoadProblem().empty();
    if (refused) {
      // Refused: said once, the file aside as it was, an empty start.
      if (dialogs.size() != 1 || dialogs[0].find("could not be read") == String::npos)
        fault("the refusal was not said once");
      if (std::filesystem::exists(file_)) fault("the refused file was left in place");
      if (drive_test::ReadFile(file_ + ".damaged") != bytes)
        fault("the refused file was not moved aside whole");
      if (dir->Active() && dir->RecordCount() != 0) fault("a refused file left rows behind");
    } else {
      if (!dialogs.empty()) fault("a dialog without a load problem: " + dialogs[0]);
      if (drive_test::ReadFile(file_) != bytes) fault("loading changed the file");
      if (dir->Active() && dir->RecordCount() > rows_ + 1)
        fault("rows appeared from nowhere");  // one flipped line break may split a row
    }
    const Integer loaded = dir->Active() ? dir->RecordCount() : 0;
    const String saveProblem = module_->SaveCatalogue();
    if (!saveProblem.empty()) fault("the save at close failed: " + saveProblem);
    CloseModule();
    if (refused) {
      if (drive_test::ReadFile(file_ + ".damaged") != bytes)
        fault("the save at close touched the file set aside");
    } else {
      // What was loaded is what is saved: reopening finds every row again.
      std::vector<String> again;
      TDialogResponder quiet = SetDialogResponder([&](const TDialogInfo& d) {
        again.push_back(d.Text);
        return mrOk;
      });
      OpenModule();
      SetDialogResponder(std::move(quiet));
      if (!again.empty() || !module_->LoadProblem().empty())
        fault("the catalogue saved at close could not be read again");
      else if (module_->MTDir->RecordCount() != loaded)
        fault("the save at close lost rows: " + std::to_string(loaded) + " loaded, " +
              std::to_string(module_->MTDir->RecordCount()) + " saved");
      CloseModule();
    }
    return faults;
  }

  std::string memory_folder_;
  std::string file_ = catalogue_ + "/Zorvet.stbl";
  Integer rows_ = 0;
};

TEST_F(CatalogueCorruptionTest, ChangedBytesAreRefusedOrLoadedAndNeverLost) {
  const Bytes whole = MakeCatalogue();
  ASSERT_GT(whole.size(), 500u);
  ASSERT_EQ(OpenAndClose(whole), "");
  // Flipped bits (low, high), and the bytes that carry the format's
  // structure written where they do not belong.
  const std::vector<std::pair<const char*, std::function<unsigned char(unsigned char)>>> changes = {
      {"low bit", [](unsigned char b) { return static_cast<unsigned char>(b ^ 0x01); }},
      {"high bit", [](unsigned char b) { return static_cast<unsigned char>(b ^ 0x80); }},
      {"quote", [](unsigned char) { return static_cast<unsigned char>('"'); }},
      {"comma", [](unsigned char) { return static_cast<unsigned char>(','); }},
      {"line break", [](unsigned char) { return static_cast<unsigned char>('\n'); }},
      {"nul", [](unsigned char) { return static_cast<unsigned char>(0); }}};
  int refused = 0, loaded = 0;
  std::size_t step = 0;
  for (const auto& [what, change] : changes) {
    // Every position for every change would take long; a stride of a prime
    // and a start that differs per change still reach every part of the file.
    for (std::size_t at = step++ * 3 % 19; at < whole.size(); at += 19) {
      Bytes damaged = whole;
      damaged[at] = change(damaged[at]);
      if (damaged == whole) continue;
      const std::string faults = OpenAndClose(damaged);
      EXPECT_EQ(faults, "") << what << " at " << at << " of " << whole.size();
      (std::filesystem::exists(file_ + ".damaged") ? refused : loaded)++;
    }
  }
  // Both outcomes occur: the test reaches the loader's checks and past them.
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0);
}

TEST_F(CatalogueCorruptionTest, CutFilesAreRefusedOrLoadedAndNeverLost) {
  const Bytes whole = MakeCatalogue();
  int refused = 0, loaded = 0;
  for (std::size_t length = 0; length < whole.size(); length += length < 64 ? 1 : 11) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    const std::string faults = OpenAndClose(cut);
    EXPECT_EQ(faults, "") << "cut at " << length << " of " << whole.size();
    (std::filesystem::exists(file_ + ".damaged") ? refused : loaded)++;
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0);
}

}  // namespace
