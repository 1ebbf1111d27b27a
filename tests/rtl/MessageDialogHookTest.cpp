// tests/rtl/MessageDialogHookTest.cpp
//
// The message dialog and the screen's cursor behind their handlers: what a
// handler is given and answers, what happens without one, and that
// installing gives back the handler replaced.
#include <gtest/gtest.h>

#include "platform/rtl/MessageDialogHook.h"
#include "platform/rtl/ScreenCursorHook.h"

namespace {

TEST(MessageDialogHook, WithoutAHandlerTheDefaultButtonAnswers) {
  TMessageDialogHandler previous = SetMessageDialogHandler({});
  EXPECT_EQ(MessageDialog("note", mtCustom, TMsgDlgButtons{mbOK}), mrOk);
  EXPECT_EQ(MessageDialog("note", mtCustom, TMsgDlgButtons{}), mrOk);
  EXPECT_EQ(MessageDialog("sure?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}), mrYes);
  // Else the first in the buttons' order (Yes, No, OK, Cancel, Abort, Retry, ...).
  EXPECT_EQ(MessageDialog("again?", mtError, TMsgDlgButtons{mbRetry, mbCancel}), mrCancel);
  EXPECT_EQ(MessageDialog("and?", mtWarning, TMsgDlgButtons{mbNo, mbCancel}), mrNo);
  SetMessageDialogHandler(std::move(previous));
}

TEST(MessageDialogHook, TheHandlerIsAskedAndAnswersUntilReplaced) {
  String text;
  TMsgDlgType type = mtCustom;
  TMsgDlgButtons buttons;
  TMessageDialogHandler previous =
      SetMessageDialogHandler([&](const String& t, TMsgDlgType y, TMsgDlgButtons b) {
        text = t, type = y, buttons = b;
        return Integer(mrNo);
      });
  EXPECT_EQ(MessageDialog("Modify query?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}), mrNo);
  EXPECT_EQ(text, "Modify query?");
  EXPECT_EQ(type, mtConfirmation);
  EXPECT_EQ(buttons, (TMsgDlgButtons{mbYes, mbNo}));
  TMessageDialogHandler mine = SetMessageDialogHandler(std::move(previous));
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine("x", mtCustom, TMsgDlgButtons{mbOK}), mrNo);
}

TEST(ScreenCursorHook, WithoutAScreenNothingIsReadOrSet) {
  TScreenCursorHandler previous = SetScreenCursorHandler({});
  EXPECT_FALSE(ScreenPresent());
  EXPECT_EQ(ScreenCursor(), 0);
  SetScreenCursor(-11);  // nowhere to go, and no failure
  int calls = 0;
  SetScreenCursorHandler(
      {[] { return false; }, [&] { return ++calls, SmallInt(3); }, [&](SmallInt) { ++calls; }});
  EXPECT_FALSE(ScreenPresent());
  EXPECT_EQ(ScreenCursor(), 0);
  SetScreenCursor(-11);
  EXPECT_EQ(calls, 0);
  SetScreenCursorHandler(std::move(previous));
}

TEST(ScreenCursorHook, AScreenIsReadAndSetThroughTheHandler) {
  SmallInt shown = 0;
  TScreenCursorHandler previous = SetScreenCursorHandler(
      {[] { return true; }, [&] { return shown; }, [&](SmallInt c) { shown = c; }});
  EXPECT_TRUE(ScreenPresent());
  SetScreenCursor(-11);
  EXPECT_EQ(ScreenCursor(), -11);
  SetScreenCursorHandler(std::move(previous));
}

}  // namespace
