// platform/rtl/MessageDialogHook.cpp
#include "platform/rtl/MessageDialogHook.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex handler_mutex;

TMessageDialogHandler& CurrentHandler() {
  static TMessageDialogHandler handler;
  return handler;
}

constexpr TModalResult kButtonResults[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                           mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};

}  // namespace

TMessageDialogHandler SetMessageDialogHandler(TMessageDialogHandler handler) {
  std::lock_guard lock(handler_mutex);
  std::swap(CurrentHandler(), handler);
  return handler;
}

Integer MessageDialog(const String& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  TMessageDialogHandler handler;
  {
    std::lock_guard lock(handler_mutex);
    handler = CurrentHandler();
  }
  if (handler) return handler(text, type, buttons);
  std::fprintf(stderr, "%s\n", text.c_str());
  if (buttons == TMsgDlgButtons{} || buttons.Contains(mbOK)) return mrOk;
  if (buttons.Contains(mbYes)) return mrYes;
  return kButtonResults[*buttons.begin()];
}
