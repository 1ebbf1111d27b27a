// tests/controls/DialogScript.h
//
// Answers the program's message dialogs in a test: each Expect names a part
// of the text of the next dialog and the button to press. A dialog that no
// expectation matches fails the test (and is cancelled); expectations left
// over at the end fail it too. Every dialog seen is kept in Seen.
#pragma once

#include "platform/controls/Dialogs.h"
#include "tests/rtl/ScriptedAnswers.h"

class TDialogScript : public TScriptedAnswers<TDialogInfo> {
 public:
  TDialogScript() {
    previous_ = SetDialogResponder([this](const TDialogInfo& d) { return Respond(d); });
  }
  ~TDialogScript() { SetDialogResponder(std::move(previous_)); }

 private:
  Integer Respond(const TDialogInfo& d) {
    Integer cancel = d.Results.empty() ? mrCancel : d.Results.back();
    for (Integer r : d.Results)
      if (r == mrCancel) cancel = r;
    return Answer(d, cancel, d.Caption);
  }

  TDialogResponder previous_;
};
