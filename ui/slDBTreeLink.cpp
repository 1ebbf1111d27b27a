// ui/slDBTreeLink.cpp
//
// The data-bound tree's reading side: its data link, the fields it binds
// (key, parent, list, image, state and display fields), and how records
// become nodes, in a full build (one walk over every record, nodes kept
// and refreshed in place), when a node's children or ancestors are wanted,
// and when the dataset reports an edited, inserted or changed record.
#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <utility>

#include "platform/data/NumericFields.h"
#include "platform/rtl/ScopeExit.h"
#include "ui/slDBTree.h"
#include "ui/slDBTreeKeys.h"
#include "ui/slDBTreePlace.h"

namespace {

// An image number field's value; -1 (no image) for Null. An integer field
// (`integer`, the field itself when it is one), the usual kind, reads its
// record once for both.
Integer ImageNumber(TField* field, const TIntegerField* integer) {
  if (integer) {
    Integer value;
    return integer->GetValue(value) ? value : -1;
  }
  return field->IsNull() ? -1 : field->AsInteger();
}

Integer ImageNumber(TField* field) {
  return ImageNumber(field, dynamic_cast<const TIntegerField*>(field));
}

// Gives a flag a value for a scope and puts the old one back on every way
// out. Putting back a bool cannot fail, so unlike the general guard it asks
// nothing about exceptions in flight: it stands in the per-record path.
class TFlagScope {
 public:
  TFlagScope(bool& flag, bool value) : flag_(flag), previous_(std::exchange(flag, value)) {}
  ~TFlagScope() { flag_ = previous_; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
  bool previous_;
};

// How many keyed records ahead a rebuild asks for their nodes: far enough
// for memory to answer while the file rows between are read.
constexpr Integer kPrefetchNodes = 4;

// Whether `a` holds exactly what `b` holds, type included, for the values a
// catalogue's parent field gives (Null and integers); anything else answers
// false, and the caller assigns.
bool SameIntegerOrNull(const Variant& a, const Variant& b) {
  if (a.Type() != b.Type()) return false;
  return a.IsNull() || (IsIntegerVariant(a) && a.AsInt64() == b.AsInt64());
}

}  // namespace

// --- TDataLinkTreeView --------------------------------------------------

TDataLinkTreeView::TDataLinkTreeView(TslDBTreeView* tree) : tree_(tree) {
  SetVisualControl(true);
}

void TDataLinkTreeView::ActiveChanged() {
  if (tree_) tree_->DataLinkActiveChanged();
}

void TDataLinkTreeView::DataEvent(TDataEvent event, std::intptr_t info) {
  const auto movedOnly =
      SetForScope(moved_only_, event == deDataSetChange && info == kDataSetMovedOnly);
  TDataLink::DataEvent(event, info);
}

void TDataLinkTreeView::DataSetChanged() {
  if (!tree_) return;
  // A locate or a bookmark changed no record: reading every record again
  // would find the same tree, so the tree only follows the cursor, as after
  // a scroll.
  if (moved_only_) {
    if (!tree_->Busy()) tree_->SyncToCurrentRecord();
  } else {
    tree_->DataLinkChanged();
  }
}

void TDataLinkTreeView::DataSetScrolled(Integer) {
  if (tree_) tree_->SyncToCurrentRecord();
}

void TDataLinkTreeView::RecordChanged(TField* field) {
  if (!tree_ || !field) return;
  switch (DataSet()->State()) {
    case dsEdit:
      tree_->RecordEdited(field);
      break;
    case dsInsert:
      tree_->RecordInserted();
      break;
    default:
      break;
  }
}

void TslDBTreeView::ClearBindings() {
  key_field_ = parent_field_ = list_field_ = image_field_ = state_field_ = nullptr;
  key_integer_field_ = parent_integer_field_ = nullptr;
  image_integer_field_ = state_integer_field_ = nullptr;
  display_fields_.clear();
}

void TslDBTreeView::BindFields() {
  if (!link_->Active()) return;
  TDataSet* ds = link_->DataSet();
  // An empty name binds nothing; a name the dataset lacks raises.
  auto byName = [ds](const String& name) { return name.empty() ? nullptr : ds->FieldByName(name); };
  key_field_ = byName(key_field_name_);
  // Only the class itself: a descendant may give its value (and variant)
  // another way.
  const auto plainInteger = [](const TField* field) {
    return field && typeid(*field) == typeid(TIntegerField)
               ? static_cast<const TIntegerField*>(field)
               : nullptr;
  };
  key_integer_field_ = plainInteger(key_field_);
  list_field_ = byName(list_field_name_);
  parent_field_ = byName(parent_field_name_);
  parent_integer_field_ = plainInteger(parent_field_);
  image_field_ = byName(image_field_name_);
  if (image_field_ && !IsNumericField(image_field_)) image_field_ = nullptr;
  state_field_ = byName(state_field_name_);
  if (state_field_ && !IsNumericField(state_field_)) state_field_ = nullptr;
  image_integer_field_ = dynamic_cast<const TIntegerField*>(image_field_);
  state_integer_field_ = dynamic_cast<const TIntegerField*>(state_field_);
  if (!display_field_name_.empty()) ds->GetFieldList(display_fields_, display_field_name_);
}

void TslDBTreeView::RebindAndRebuild() {
  ClearBindings();
  BindFields();
  if (key_field_ && !VarIsNull(root_value_)) {
    TVarType type = varString;
    switch (key_field_->DataType()) {
      case ftSmallint:
        type = varSmallint;
        break;
      case ftInteger:
      case ftWord:
      case ftAutoInc:
        type = varInteger;
        break;
      case ftFloat:
      case ftCurrency:
        type = varDouble;
        break;
      default:
        break;
    }
    root_value_ = VarAsType(root_value_, type);
  }
  if (HandleAllocated()) RebuildTree();
}

String TslDBTreeView::NodeText() {
  // The usual caption, the list field's text as it is, without a copy.
  if (display_fields_.empty() && !OnSetDisplayItemText)
    return list_field_ ? list_field_->Text() : String();
  String text;
  if (!display_fields_.empty()) {
    for (std::size_t i = 0; i < display_fields_.size(); ++i) {
      if (i > 0) text += separated_st_;
      text += display_fields_[i]->Text();
    }
  } else if (list_field_) {
    text = list_field_->Text();
  }
  if (OnSetDisplayItemText) OnSetDisplayItemText(this, text);
  return text;
}

bool TslDBTreeView::MoveNodeUnder(TslDBTreeNode* node, TslDBTreeNode* parent) {
  // A damaged chain of parent values must not hang a node under itself.
  if (parent == node || (parent && parent->HasAsParent(node))) return false;
  const auto busy = SetForScope(busy_, true);
  if (parent) {
    parent->SetHasChildren(true);
    node->TTreeNode::MoveTo(parent, naAddChild);
  } else {
    node->TTreeNode::MoveTo(nullptr, naAdd);
  }
  return true;
}

TslDBTreeNode* TslDBTreeView::NodeFromCurrentRecord() {
  // Most records of a catalogue (its files) have no key: with an integer
  // key field, the usual kind, they cost one read and no variant.
  if (key_integer_field_) {
    Integer key;
    return key_integer_field_->GetValue(key) ? NodeFromIntegerKey(key) : nullptr;
  }
  Variant key = key_field_->AsVariant();
  return VarIsNull(key) ? nullptr : NodeFromRecordKey(std::move(key));
}

TslDBTreeNode* TslDBTreeView::NodeFromIntegerKey(Integer key) {
  return NodeFromRecordKey(Variant(key));
}

Variant TslDBTreeView::RecordParentValue() const {
  if (parent_integer_field_) {
    Integer value;
    return parent_integer_field_->GetValue(value) ? Variant(value) : Null();
  }
  return parent_field_->AsVariant();
}

bool TslDBTreeView::FindRecordKey(const Variant& key, Integer near, Integer& index) const {
  return IsIntegerVariant(key) ? index_->FindIntKeyIndexNear(key.AsInt64(), near, index)
                               : index_->FindKeyIndexNear(key, near, index);
}

TslDBTreeNode* TslDBTreeView::NodeFromRecordKey(Variant key) {
  const TFlagScope busy(busy_, true);
  const String text = NodeText();
  Variant parentValue = RecordParentValue();
  // Read once: a node made now takes them before its item is inserted.
  record_image_ = image_field_ ? ImageNumber(image_field_, image_integer_field_) : -1;
  record_state_ = state_field_ ? ImageNumber(state_field_, state_integer_field_) : -1;
  // Records mostly come in key order: the key is looked for just after
  // the previous record's. A rebuild mostly finds the node under its
  // parent already; otherwise the parent is looked for near the record's
  // own place (folders come shortly before their children).
  Integer at, parentAt;
  TslDBTreeNode* node = FindRecordKey(key, next_key_position_, at) ? index_->Node(at) : nullptr;
  TslDBTreeNode* parent = node ? index_->ParentNodeOfKey(node, parentValue) : nullptr;
  if (!parent && !parentValue.IsNull() && FindRecordKey(parentValue, at, parentAt))
    parent = index_->Node(parentAt);
  if (node) {
    // Top-level nodes wait for the build's re-parenting step.
    if (TTreeNode* now = node->Parent(); now && now != parent && node != parent)
      MoveNodeUnder(node, parent);
    if (node->Text() != text) node->SetText(text);
  } else {
    TTreeNode* made;
    {
      const TFlagScope fromRecord(adding_record_node_, true);
      record_key_ = &key;  // taken by the node, not read again
      made = parent ? Items()->AddChild(parent, text) : Items()->Add(nullptr, text);
    }
    // The tree's own class, the usual answer, without searching the hierarchy.
    node = made && typeid(*made) == typeid(TslDBTreeNode) ? static_cast<TslDBTreeNode*>(made)
                                                          : dynamic_cast<TslDBTreeNode*>(made);
    if (!node) return nullptr;
  }
  // A rebuild mostly finds the parent value as it was.
  if (!SameIntegerOrNull(node->ParentValue, parentValue))
    node->ParentValue = std::move(parentValue);
  if (options_.Contains(trSmartRecordLoad)) {
    if (options_.Contains(trCheckHasChildren)) {
      TKeepPlace keep(link_->DataSet());
      node->SetHasChildren(LocateBy(parent_field_, node->KeyValue()));
    } else {
      node->SetHasChildren(true);
    }
  }
  // The caption is the list field's text unless display fields or the
  // caption event make it another; only then is the list text kept apart.
  if (display_fields_.empty() && !OnSetDisplayItemText)
    node->list_text_.reset();
  else
    node->SetListText(list_field_->Text());
  // A rebuild finds most images as they were: unchanged, they need no message.
  if (image_field_ && node->ImageIndex() != record_image_) node->SetImageIndex(record_image_);
  if (state_field_ && node->StateIndex() != record_state_) node->SetStateIndex(record_state_);
  node->Refreshed = true;
  next_key_position_ = node->SortIndex() + 1;
  // Records mostly come in key order: a rebuild reads the nodes a few
  // places on next, each far in memory from the last.
  index_->Prefetch(next_key_position_ + kPrefetchNodes);
  if (OnRefreshNode) OnRefreshNode(this, node);
  // Resizing the dataset's ring fetches records: not while a walk reads them.
  if (!reading_all_) SizeBufferRing();
  return node;
}

void TslDBTreeView::SizeBufferRing() {
  const Integer count = index_->Count();
  link_->SetBufferCount(count < 100 && count > link_->BufferCount() ? count : 100);
}

void TslDBTreeView::RebuildTree() {
  const auto busy = SetForScope(busy_, true);
  if (!key_field_ || !list_field_ || !parent_field_) {
    index_->Clear();
    Items()->Clear();
    SyncToCurrentRecord();
    return;
  }
  TDataSet* ds = link_->DataSet();
  Items()->BeginUpdate();
  const TSortType sortType = SortType();
  bool ended = false;
  TScopeExit endUpdate([&] {
    if (ended) return;
    SetSortType(sortType);
    Items()->EndUpdate();
  });
  for (Integer i = 0; i < index_->Count(); ++i) index_->Node(i)->Refreshed = false;
  next_key_position_ = 0;
  SetSortType(stNone);
  {
    TKeepPlace keep(ds);
    if (options_.Contains(trSmartRecordLoad)) {
      ReadLoadedRecords();
    } else {
      bool any = false;
      {
        // One walk over every record; nine rows in ten (files) have no key
        // and cost one read of it (NodeFromCurrentRecord's integer path).
        const auto readingAll = SetForScope(reading_all_, true);
        ds->ReadRecords([this, &any] {
          if (NodeFromCurrentRecord()) any = true;
          return true;
        });
      }
      if (any) SizeBufferRing();
    }
  }
  index_->ReparentTopLevelNodes();
  index_->PruneUnrefreshedNodes();
  ended = true;
  SetSortType(sortType);
  Items()->EndUpdate();
  SyncToCurrentRecord();
}

void TslDBTreeView::ReadLoadedRecords() {
  TDataSet* ds = link_->DataSet();
  if (index_->Count() == 0) {
    ds->First();
  } else {
    // Reading a node's record may move other nodes, never add one (its key
    // has a node), so the index stands still meanwhile. A dataset ordered
    // by key needs no locating from one node to the next.
    for (Integer i = 0; i < index_->Count(); ++i) {
      TslDBTreeNode* node = index_->Node(i);
      node->children_loaded_ = false;
      if (!KeyEqual(key_field_->AsVariant(), node->KeyValue()) &&
          !LocateBy(key_field_, node->KeyValue()))
        continue;  // its record went: pruned below
      NodeFromCurrentRecord();
      ds->Next();
    }
  }
  if (!LocateBy(parent_field_, root_value_)) return;
  for (; !ds->Eof() && ParentValueIs(root_value_); ds->Next()) NodeFromCurrentRecord();
}

bool TslDBTreeView::LocateBy(TField* field, const Variant& value) {
  return DataSetLocate(link_->DataSet(), field->FieldName(), value, {});
}

bool TslDBTreeView::ParentValueIs(const Variant& value) const {
  const Variant current = parent_field_->AsVariant();
  if (VarIsNull(current) || VarIsNull(value)) return VarIsNull(current) && VarIsNull(value);
  return KeyEqual(current, value);
}

void TslDBTreeView::LoadChildren(TslDBTreeNode* node, bool recursive) {
  if (!key_field_ || !parent_field_ || !list_field_ || !link_->Active()) return;
  const auto busy = SetForScope(busy_, true);
  TDataSet* ds = link_->DataSet();
  TKeepPlace keep(ds);
  const Variant key = node->KeyValue();
  const bool found = !VarIsNull(key) && LocateBy(parent_field_, key);
  node->SetHasChildren(found);
  if (!found) return;
  for (; !ds->Eof() && ParentValueIs(key); ds->Next()) {
    TslDBTreeNode* child = index_->FindNode(key_field_->AsVariant());
    if (!child) child = NodeFromCurrentRecord();
    // A record that is its own parent, or a loop of parent values, would
    // read the same records again without end.
    if (recursive && child && child != node && !node->HasAsParent(child)) LoadChildren(child, true);
  }
}

void TslDBTreeView::LoadAncestors(const Variant& key) {
  TDataSet* ds = link_->DataSet();
  TKeepPlace keep(ds);
  // Up the chain of parent values to a record that has a node, a record
  // that is its own parent, or one without a parent record. A damaged chain
  // that comes back to a key already met ends the walk there.
  std::vector<Variant> chain;
  std::vector<Variant> seen{key};
  auto met = [&seen](const Variant& k) {
    return std::any_of(seen.begin(), seen.end(), [&k](const Variant& s) { return KeyEqual(s, k); });
  };
  bool reached = false;
  for (;;) {
    const Variant parent = parent_field_->AsVariant();
    if (VarIsNull(parent) || !LocateBy(key_field_, parent)) break;
    const Variant k = key_field_->AsVariant();
    if (ParentValueIs(k) || met(k)) break;
    seen.push_back(k);
    chain.push_back(k);
    if (index_->FindNode(k)) {
      reached = true;
      break;
    }
  }
  if (!reached) {
    if (TslDBTreeNode* node = NodeFromCurrentRecord()) {
      LoadChildren(node, false);
      node->children_loaded_ = true;
    }
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!LocateBy(key_field_, *it)) continue;
    TslDBTreeNode* node = index_->FindNode(*it);
    if (!node) continue;
    // Already marked loaded, a node still reads its children: the one on
    // the way down may be new.
    if (node->ChildrenLoaded())
      LoadChildren(node, false);
    else
      node->SetChildrenLoaded(true);
  }
}

void TslDBTreeView::SyncToCurrentRecord() {
  if (!options_.Contains(trCanDBNavigate) || !key_field_ || !link_->Active()) return;
  SelectNodeForKey(key_field_->AsVariant());
}

void TslDBTreeView::SelectNodeForKey(const Variant& key) {
  if (VarIsNull(key)) return;
  if (TslDBTreeNode* node = index_->FindNode(key)) {
    node->MakeVisible();
    // Selecting the selected node again changes nothing but draws its
    // frame once more.
    if (Selected() != node) SetSelected(node);
    return;
  }
  if (!options_.Contains(trSmartRecordLoad) || busy_ || !key_field_ || !parent_field_ ||
      !list_field_ || !link_->Active())
    return;
  const auto busy = SetForScope(busy_, true);
  if (!KeyEqual(key_field_->AsVariant(), key) && !LocateBy(key_field_, key)) return;
  LoadAncestors(key);
  SelectNodeForKey(key);
}

TslDBTreeNode* TslDBTreeView::NodeOfCurrentRecord() {
  if (!key_field_ || !link_->Active()) return nullptr;
  return index_->FindNode(key_field_->AsVariant());
}

namespace {
// Set while the tree posts an edited parent value, so that the post's own
// notifications do not come back into RecordEdited.
bool posting_parent = false;
}  // namespace

void TslDBTreeView::RecordEdited(TField* field) {
  if (posting_parent || !key_field_) return;
  auto* node = dynamic_cast<TslDBTreeNode*>(Selected());
  if (!node) return;
  if (field == list_field_) {
    if (field->Text() != node->Text()) node->SetText(field->Text());
  } else if (field == image_field_) {
    node->SetImageIndex(ImageNumber(field));
  } else if (field == state_field_) {
    node->SetStateIndex(ImageNumber(field));
  } else if (field == parent_field_) {
    const Variant value = field->AsVariant();
    if (VarIsNull(node->ParentValue) || VarIsNull(value) || KeyEqual(node->ParentValue, value))
      return;
    // Cleared on every way out: a post that fails must not leave the tree
    // deaf to every later edit.
    const bool previous = posting_parent;
    TScopeExit clear([previous] { posting_parent = previous; });
    if (options_.Contains(trSmartRecordLoad)) {
      posting_parent = true;
      const auto busy = SetForScope(busy_, true);
      link_->DataSet()->Post();
    }
    index_->ReparentNode(node, field->AsVariant());
  }
}

void TslDBTreeView::RecordInserted() {
  if (!key_field_ || key_field_->IsNull()) return;
  if (!busy_) NodeFromCurrentRecord();
  TslDBTreeNode* node = NodeOfCurrentRecord();
  if (!node) return;
  {
    const auto busy = SetForScope(busy_, true);
    SetSelected(node);
    node->MakeVisible();
  }
  if (!VarIsNull(node->ParentValue) && OnAddNewItem) OnAddNewItem(nullptr, node);
}

void TslDBTreeView::RefreshFromDataSet() {
  if (busy_ || !HandleAllocated()) return;
  const TDataSetState state = link_->DataSet()->State();
  if (state == dsEdit || state == dsInsert) return;
  if (IsEditing())
    if (TTreeNode* selected = Selected()) selected->EndEdit(true);
  ClearBindings();
  BindFields();
  RebuildTree();
  SyncToCurrentRecord();
}

void TslDBTreeView::DataLinkActiveChanged() {
  TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
  link_->filter_ = ds ? ds->Filter() : String();
  link_->filtered_ = ds && ds->Filtered();
  RebindAndRebuild();
}

void TslDBTreeView::DataLinkChanged() {
  TDataSet* ds = link_->DataSet();
  if (ds && (ds->Filter() != link_->filter_ || ds->Filtered() != link_->filtered_)) {
    link_->filter_ = ds->Filter();
    link_->filtered_ = ds->Filtered();
    RebindAndRebuild();
    return;
  }
  RefreshFromDataSet();
}
