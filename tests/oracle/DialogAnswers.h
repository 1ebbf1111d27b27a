// tests/oracle/DialogAnswers.h
//
// Answers the message dialogs the Oracle layer asks for
// (platform/rtl/MessageDialogHook.h) in a test, as tests/rtl/ScriptedAnswers.h
// says: a dialog that no expectation matches is answered Cancel, or nothing
// when it has no Cancel button.
#pragma once

#include "platform/rtl/MessageDialogHook.h"
#include "tests/rtl/ScriptedAnswers.h"

struct TDialogAsked {
  String Text;
  TMsgDlgType Type;
  TMsgDlgButtons Buttons;
};

class TDialogAnswers : public TScriptedAnswers<TDialogAsked> {
 public:
  TDialogAnswers() {
    previous_ = SetMessageDialogHandler(
        [this](const String& text, TMsgDlgType type, TMsgDlgButtons buttons) {
          return Answer({text, type, buttons}, buttons.Contains(mbCancel) ? mrCancel : mrNone);
        });
  }
  ~TDialogAnswers() { SetMessageDialogHandler(std::move(previous_)); }

 private:
  TMessageDialogHandler previous_;
};
