// platform/winctrls/StandardControls.h
//
// The standard controls' classes that every window system has from its
// start: "Edit", "tooltips_class32", "SysTreeView32" and "SysListView32"
// (with "SysHeader32"). Linking this library is enough: before main runs it
// hands their registration to the window kernel (StandardControls.cpp), which
// registers them whenever a window system starts. The other controls'
// classes are registered by the code that makes one (RegisterButtonClass, ...).
//
// Threads: GUI thread only.
#pragma once

// Registers the classes above with the current window system; a class
// registered already stays as it is.
void RegisterStandardControlClasses();

// The edit's and the tooltip's classes alone (EditControl.cpp, Tooltip.cpp).
void RegisterEditClass();
void RegisterTooltipClass();
