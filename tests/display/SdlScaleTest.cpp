// tests/display/SdlScaleTest.cpp
//
// The factor the SDL display enlarges windows by: asked for by the user or
// the desktop, and never so large that the screen cannot hold the window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/display/SdlDisplay.h"
#include "platform/display/SdlScale.h"
#include "platform/draw/Metrics.h"
#include "tests/display/SdlTestSupport.h"
#include "tests/rtl/ScopedEnv.h"

namespace {

TDesktopScale FullHd() {
  TDesktopScale d;
  d.screenWidth = 1920;
  d.screenHeight = 1080;
  return d;
}

TEST(SdlScaleTest, TheUsersChoiceThenTheDesktopsScaleThenItsFontResolution) {
  TDesktopScale d = FullHd();
  EXPECT_EQ(ChooseScale(d), 1) << "nothing asked: pixel for pixel";
  d.resources = "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n";
  EXPECT_EQ(ChooseScale(d), 2);
  d.gdkScale = "1";
  EXPECT_EQ(ChooseScale(d), 1) << "the desktop's window scale before its fonts'";
  d.zorvetScale = "2";
  EXPECT_EQ(ChooseScale(d), 2) << "the user's choice before the desktop's";
  d.zorvetScale = "two";
  EXPECT_EQ(ChooseScale(d), 1) << "not a factor: as if unset";
}

TEST(SdlScaleTest, AFractionalResolutionKeepsWholePixels) {
  TDesktopScale d = FullHd();
  d.resources = "Xft.dpi:\t144\n";
  EXPECT_EQ(ChooseScale(d), 1);
  d.resources = "Xft.dpi: 168.5\n";
  EXPECT_EQ(ChooseScale(d), 2);
  d.resources = "";
  d.screenDpi = 200;
  EXPECT_EQ(ChooseScale(d), 2) << "the screen's own resolution last";
}

TEST(SdlScaleTest, TheFactorIsLoweredUntilTheScreenHoldsTheWindow) {
  TDesktopScale d = FullHd();
  d.zorvetScale = "3";  // 640 x 360: the window's lower part would be lost
  EXPECT_EQ(ChooseScale(d), 2);
  d.gdkScale = "4";
  d.zorvetScale = "";
  EXPECT_EQ(ChooseScale(d), 2);
  d.screenWidth = 1280;
  d.screenHeight = 800;
  d.gdkScale = "2";  // 640 x 400
  EXPECT_EQ(ChooseScale(d), 1);
}

TEST(SdlScaleTest, XftDpiIsReadFromItsOwnLine) {
  EXPECT_EQ(XftDpiOf(""), 0);
  EXPECT_EQ(XftDpiOf("Xft.dpi:\t96\n"), 96);
  EXPECT_EQ(XftDpiOf("*customization:\t-color\nXft.dpi:\t120"), 120);
  EXPECT_EQ(XftDpiOf("Xcursor.size:\t24\nMyXft.dpi:\t192\n"), 0);
  EXPECT_EQ(XftDpiOf("Xft.dpi:\tlarge\n"), 0);
}

// On the screen the tests run on: a factor that the screen cannot hold is
// lowered, so the window is shown whole.
TEST(SdlScaleTest, ADisplayAskedForTooLargeAFactorShowsWindowsWhole) {
  ZORVET_SKIP_WITHOUT_DISPLAY();
  ScopedEnv env;
  env.Set("ZORVET_SCALE", "8");
  TSdlDisplay display;
  EXPECT_LT(display.Scale(), 8);
  EXPECT_GE(ScreenMetrics().width, 640);
  EXPECT_GE(RectHeight(ScreenMetrics().workArea), 480);
}

}  // namespace
