// platform/rtl/MessageDialogHook.h
//
// The message dialog, behind a replaceable handler, as MessageBoxHook.h
// holds the message box: code without a GUI of its own (the Oracle layer)
// asks its questions with MessageDialog; the control layer's start
// installs the handler that shows the dialog of platform/controls/Dialogs.h
// (MessageDlg, with its captions, buttons and answers), and tests install
// one that records what was asked. Without a handler the text goes to
// standard error and the answer is the dialog's default button, as Enter
// would press it: OK when asked for, else Yes, else the first in the
// buttons' order (TMsgDlgBtn).
//
// The dialog types, the buttons and the modal results are declared here so
// that both sides name them alike; the control layer's Dialogs.h and
// Form.h take them from here.
//
// Threads: the handler is shared; install it before other threads ask.
#pragma once

#include <functional>

#include "platform/rtl/Set.h"
#include "platform/rtl/Types.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp
};
using TMsgDlgButtons = Set<TMsgDlgBtn>;

inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// A dialog's answer: the result of the button pressed. The numbers are
// those of the message box's IDOK ... IDNO answers.
using TModalResult = Integer;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;  // IDOK
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

using TMessageDialogHandler =
    std::function<Integer(const String& text, TMsgDlgType type, TMsgDlgButtons buttons)>;

// Installs `handler` (empty: the default) and returns the one it replaces.
TMessageDialogHandler SetMessageDialogHandler(TMessageDialogHandler handler);

// Shows a dialog through the current handler and returns the modal result
// of the button chosen.
Integer MessageDialog(const String& text, TMsgDlgType type, TMsgDlgButtons buttons);
