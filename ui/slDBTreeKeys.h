// ui/slDBTreeKeys.h
//
// What the data-bound tree's sources share about node keys: which variants
// hold integers (the usual keys, compared as numbers). Internal to ui/.
#pragma once

#include "platform/rtl/Variant.h"

inline bool IsIntegerVariant(const Variant& v) {
  const TVarType t = v.Type();
  return t == varInteger || t == varSmallint || t == varInt64;
}
