// ui/slDBTreeNode.cpp
//
// The data-bound tree's nodes and the way keys compare: a node carries its
// record's key (integers, the usual kind, also held as a number for the
// index's searches), its parent value and, when display fields or the
// caption event make the caption differ, the list field's own text.
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "ui/slDBTree.h"
#include "ui/slDBTreeKeys.h"

// --- keys ---------------------------------------------------------------

bool DataSetLocate(TDataSet* dataSet, const String& keyFields, const Variant& keyValues,
                   TLocateOptions options) {
  return dataSet->Locate(keyFields, keyValues, options);
}

namespace {

// The relationship of a to b; vrNotEqual when they do not compare.
TVariantRelationship Relate(const Variant& a, const Variant& b) {
  // Integer keys, the usual kind, compare as numbers without the general
  // comparison's conversions.
  if (IsIntegerVariant(a) && IsIntegerVariant(b)) {
    const Int64 x = a.AsInt64(), y = b.AsInt64();
    return x < y ? vrLessThan : x > y ? vrGreaterThan : vrEqual;
  }
  try {
    return VarCompareValue(a, b);
  } catch (const Exception&) {
    return vrNotEqual;
  }
}

}  // namespace

bool KeyEqual(const Variant& a, const Variant& b) {
  return Relate(a, b) == vrEqual;
}
bool KeyGreater(const Variant& a, const Variant& b) {
  return Relate(a, b) == vrGreaterThan;
}
bool KeyGreaterOrEqual(const Variant& a, const Variant& b) {
  const TVariantRelationship r = Relate(a, b);
  return r == vrGreaterThan || r == vrEqual;
}

// --- TslDBTreeNode ------------------------------------------------------

TslDBTreeNode::TslDBTreeNode(TTreeNodes* owner, TslDBTreeNodes* index, Variant&& key)
    : TslTreeNode(owner),
      index_(index),
      key_value_(std::move(key)),
      has_int_key_(IsIntegerVariant(key_value_)) {
  if (index_) index_->Insert(this);
}

TslDBTreeNode::~TslDBTreeNode() {
  if (sort_index_ >= 0 && !index_->Destroying()) index_->Remove(this);
}

void TslDBTreeNode::SetKeyValue(const Variant& value) {
  if (VarIsNull(value) == VarIsNull(key_value_) && KeyEqual(value, key_value_)) return;
  if (sort_index_ >= 0) index_->Remove(this);
  AssignKey(value);
  if (index_) index_->Insert(this);
}

void TslDBTreeNode::AssignKey(const Variant& key) {
  key_value_ = key;
  has_int_key_ = IsIntegerVariant(key_value_);
}

void TslDBTreeNode::SetListText(String value) {
  if (list_text_) {
    *list_text_ = std::move(value);
  } else {
    list_text_ = std::make_unique<String>(std::move(value));
  }
}

TColor TslDBTreeNode::Color() const {
  return appearance_ ? appearance_->Color : clWindow;
}

TColor TslDBTreeNode::FontColor() const {
  return appearance_ ? appearance_->FontColor : Owner()->Owner()->Font()->Color();
}

TFontStyles TslDBTreeNode::FontStyle() const {
  return appearance_ ? appearance_->FontStyle : Owner()->Owner()->Font()->Style();
}

String TslDBTreeNode::FontName() const {
  return appearance_ ? appearance_->FontName : Owner()->Owner()->Font()->Name();
}

TslDBTreeNodeAppearance& TslDBTreeNode::OwnAppearance() {
  if (!appearance_) {
    TFont* font = Owner()->Owner()->Font();
    appearance_ = std::make_unique<TslDBTreeNodeAppearance>(
        TslDBTreeNodeAppearance{clWindow, font->Color(), font->Style(), font->Name()});
  }
  return *appearance_;
}

void TslDBTreeNode::SetChildrenLoaded(bool value) {
  if (children_loaded_ == value) return;
  children_loaded_ = value;
  auto* tree = dynamic_cast<TslDBTreeView*>(TreeView());
  if (value) {
    if (tree) tree->LoadChildren(this, false);
    return;
  }
  const bool button = HasChildren();
  DeleteChildren();
  SetHasChildren(button);
}

void TslDBTreeNode::MoveTo(TTreeNode* destination, TNodeAttachMode mode) {
  // The drag tree moves under a node through an empty child it adds first;
  // made while the tree is busy it would otherwise take the current record's
  // key, which another node already has.
  auto* tree = dynamic_cast<TslDBTreeView*>(TreeView());
  if (!tree) {
    TslTreeNode::MoveTo(destination, mode);
    return;
  }
  // A move the tree will write fails here, before any node moves, when the
  // node's record is gone.
  tree->RequireRecordFor(this);
  const auto placing = SetForScope(tree->placeholder_, true);
  TslTreeNode::MoveTo(destination, mode);
}
