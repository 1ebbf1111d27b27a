// platform/winctrls/StandardControls.cpp
#include "platform/winctrls/StandardControls.h"

#include "platform/win/WindowSystemState.h"
#include "platform/winctrls/ListView.h"
#include "platform/winctrls/TreeView.h"

void RegisterStandardControlClasses() {
  RegisterEditClass();
  RegisterTooltipClass();
  RegisterTreeViewClass();
  RegisterListViewClass();
}

// The window kernel sits below the controls and cannot call them: it is
// handed the registration here, while the program starts. Nothing calls into
// this file, so the library's link options name this variable
// (CMakeLists.txt): every program that links the controls keeps the file and
// with it the hand-over.
extern "C" {
extern const bool zorvet_standard_controls;
const bool zorvet_standard_controls =
    (winkernel::SetStandardControls(&RegisterStandardControlClasses), true);
}
