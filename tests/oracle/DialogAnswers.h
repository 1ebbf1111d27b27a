// tests/oracle/DialogAnswers.h
//
// Answers the message dialogs the Oracle layer asks for
// (platform/rtl/MessageDialogHook.h) in a test: each Expect names a part of
// the text of the next dialog and the button to press. A dialog that no
// expectation matches fails the test (and is answered Cancel, or nothing
// when it has no Cancel button); expectations left over at the end fail it
// too. Every dialog asked for is kept in Seen.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/rtl/MessageDialogHook.h"

class TDialogAnswers {
 public:
  struct TAsked {
    String Text;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
  };

  TDialogAnswers() {
    previous_ = SetMessageDialogHandler(
        [this](const String& text, TMsgDlgType type, TMsgDlgButtons buttons) {
          return Answer({text, type, buttons});
        });
  }
  ~TDialogAnswers() {
    SetMessageDialogHandler(std::move(previous_));
    for (const auto& e : expected_)
      ADD_FAILURE() << "Expected dialog never appeared: \"" << e.text << "\"";
  }
  TDialogAnswers(const TDialogAnswers&) = delete;
  TDialogAnswers& operator=(const TDialogAnswers&) = delete;

  // The next dialog shows `textPart` somewhere in its text; press `answer`.
  void Expect(const String& textPart, Integer answer) { expected_.push_back({textPart, answer}); }

  std::vector<TAsked> Seen;

 private:
  struct TExpected {
    String text;
    Integer answer;
  };

  Integer Answer(const TAsked& asked) {
    Seen.push_back(asked);
    if (expected_.empty() || asked.Text.find(expected_.front().text) == String::npos) {
      ADD_FAILURE() << "Unexpected dialog: \"" << asked.Text << "\"";
      return asked.Buttons.Contains(mbCancel) ? mrCancel : mrNone;
    }
    const Integer answer = expected_.front().answer;
    expected_.pop_front();
    return answer;
  }

  std::deque<TExpected> expected_;
  TMessageDialogHandler previous_;
};
