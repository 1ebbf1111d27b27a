// platform/rtl/Object.h
//
// TObject: the root of the program's class tree. It carries the class name
// by which a class is known in stored definitions, in messages ("Cannot
// assign a TFoo to a TBar") and in the class registry (ClassRegistry.h).
//
// Every class that has a name of its own declares it with ZORVET_CLASS_NAME
// as the first thing in its body, with the class it derives from (the first
// base of its declaration, the one on the TObject side):
//
//   class TvomMemTable : public TvomCustomMemTable {
//     ZORVET_CLASS_NAME(TvomMemTable, TvomCustomMemTable)
//    public:
//     ...
//   };
//
// The macro leaves the access at `public`. The parent given must be a base of
// the class (checked at compile time); ClassParentName() answers with the
// parent's class name, which for a parent without a name of its own is its
// nearest named ancestor's. A class without the macro answers both questions
// as its nearest named ancestor does.
#pragma once

#include <type_traits>

#include "platform/rtl/Types.h"

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static String StaticClassName() { return "TObject"; }
  // The name of the object's own (most derived, named) class.
  virtual String ClassName() const { return "TObject"; }
  // The class name of the object's class's parent; empty for TObject.
  static String StaticClassParentName() { return String(); }
  virtual String ClassParentName() const { return String(); }
  // Whether ClassName() equals `name`, ignoring ASCII case as identifiers do.
  bool ClassNameIs(const String& name) const;
};

// The parent is the macro's variable part, so that a template base with
// commas in its arguments passes whole.
#define ZORVET_CLASS_NAME(Name, ...)                                                          \
 public:                                                                                      \
  static String StaticClassName() {                                                           \
    return #Name;                                                                             \
  }                                                                                           \
  String ClassName() const override {                                                         \
    return #Name;                                                                             \
  }                                                                                           \
  static String StaticClassParentName() {                                                     \
    static_assert(std::is_base_of_v<__VA_ARGS__, Name> && !std::is_same_v<__VA_ARGS__, Name>, \
                  "ZORVET_CLASS_NAME(" #Name ", ...): the parent is not a base");             \
    return __VA_ARGS__::StaticClassName();                                                    \
  }                                                                                           \
  String ClassParentName() const override {                                                   \
    return StaticClassParentName();                                                           \
  }

// Identifier rules shared by component names, property names and the streams:
// a letter or underscore, then letters, digits or underscores (ASCII only).
bool IsValidIdent(const String& ident);

// ASCII case-insensitive equality, for identifiers (names of classes,
// components and properties), which are ASCII by the rule above.
bool SameIdent(const String& a, const String& b);
