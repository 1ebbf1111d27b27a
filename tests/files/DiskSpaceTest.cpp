// Capacity and free space of drives.
#include <gtest/gtest.h>

#include "platform/files/DiskSpace.h"
#include "platform/files/WinError.h"
#include "tests/files/DriveTestSupport.h"

using drive_test::DrivesVariable;
using drive_test::FakeMachine;
using drive_test::MakeIso;
using drive_test::TempFolder;

namespace {

TEST(DiskSpace, DeclaredFiguresWin) {
  TempFolder temp;
  DrivesVariable drives("F=" + temp.Path() + ":size=700M:free=0");
  ULARGE_INTEGER available, total, free;
  ASSERT_TRUE(GetDiskFreeSpaceExA("F:\\", &available, &total, &free));
  EXPECT_EQ(total.QuadPart, 700ull << 20);
  EXPECT_EQ(available.QuadPart, 0u);
  EXPECT_EQ(free.QuadPart, 0u);
  EXPECT_EQ(DiskSize(6), Int64(700) << 20);
  EXPECT_EQ(DiskFree(6), 0);
}

TEST(DiskSpace, ADeclaredSizeBoundsTheFreeSpaceOfTheFolder) {
  TempFolder temp;
  DrivesVariable drives("F=" + temp.Path() + ":size=1K");
  ULARGE_INTEGER available;
  ASSERT_TRUE(GetDiskFreeSpaceExA("F:", &available, nullptr, nullptr));
  EXPECT_LE(available.QuadPart, 1024u);
}

TEST(DiskSpace, OtherwiseTheFileSystemOfTheFolderTells) {
  TempFolder temp;
  temp.MakeFolder("sub");
  DrivesVariable drives("F=" + temp.Path());
  ULARGE_INTEGER total, native_total;
  ASSERT_TRUE(GetDiskFreeSpaceExA("F:\\sub\\", nullptr, &total, nullptr));
  ASSERT_TRUE(GetDiskFreeSpaceExA(temp.Path().c_str(), nullptr, &native_total, nullptr));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_EQ(total.QuadPart, native_total.QuadPart);
}

// A folder that stands for a disc image: the image's volume is the disc.
TEST(DiskSpace, AnImageGivesItsCapacityAndHasNoFreeSpace) {
  TempFolder temp;
  temp.Write("src/a.txt", "a");
  const std::string image = MakeIso(temp, temp / "src", "HOLIDAY", true, "holiday.iso");
  ASSERT_FALSE(image.empty());
  drive_test::SetIsoVolumeSpace(image, 359'846);  // a 700 MB CD
  const std::string folder = temp.MakeFolder("disc");
  {
    DrivesVariable drives("G=" + folder + ":cdrom:image=" + image);
    ULARGE_INTEGER available, total, free;
    ASSERT_TRUE(GetDiskFreeSpaceExA("G:\\", &available, &total, &free));
    EXPECT_EQ(total.QuadPart, 359'846ull * 2048);
    EXPECT_EQ(available.QuadPart, 0u);
    EXPECT_EQ(free.QuadPart, 0u);
    EXPECT_EQ(DiskSize(7), Int64{359'846} * 2048);
  }
  {
    // What the entry declares wins over the image.
    DrivesVariable drives("G=" + folder + ":image=" + image + ":size=650M:free=1M");
    EXPECT_EQ(DiskSize(7), Int64{650} << 20);
    EXPECT_EQ(DiskFree(7), Int64{1} << 20);
  }
  {
    DrivesVariable drives("G=" + folder + ":image=" + temp / "none.iso");
    ULARGE_INTEGER total;
    EXPECT_FALSE(GetDiskFreeSpaceExA("G:\\", nullptr, &total, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  }
}

TEST(DiskSpace, DrivesThatAreNotThere) {
  TempFolder temp;
  FakeMachine machine(temp);
  machine.AddOpticalDrive(0);
  DrivesVariable drives("F=" + temp / "missing");
  ULARGE_INTEGER total;
  EXPECT_FALSE(GetDiskFreeSpaceExA("D:\\", nullptr, &total, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  EXPECT_FALSE(GetDiskFreeSpaceExA("F:\\", nullptr, &total, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(GetDiskFreeSpaceExA("Q:\\", nullptr, &total, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DRIVE);
  EXPECT_EQ(DiskSize(4), -1);   // D: has no disc
  EXPECT_EQ(DiskSize(6), -1);   // F: has no folder
  EXPECT_EQ(DiskSize(17), -1);  // Q: is not mapped
  EXPECT_EQ(DiskSize(0), -1);
  EXPECT_EQ(DiskSize(27), -1);
}

}  // namespace
