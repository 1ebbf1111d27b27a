// ui/slDBTree.cpp
//
// The data-bound tree as a control: made and torn down, bound to its data
// source, set up through its published properties, and answering the tree
// control's own events (a selected node moves the dataset to its record,
// expanding loads children on demand, nodes are made of the tree's own
// class, the caption editor and the drawing of node fonts and colours).
// Nodes, their index and the reading of records live in slDBTreeNode.cpp,
// slDBTreeNodes.cpp and slDBTreeLink.cpp; writing back in slDBTreeEdit.cpp.
#include "ui/slDBTree.h"

#include <mutex>
#include <utility>

#include "platform/draw/Gdi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PropertyRegistry.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "platform/winctrls/Edit.h"
#include "platform/winctrls/TreeView.h"

// --- TslDBTreeView ------------------------------------------------------

TslDBTreeView::TslDBTreeView(TComponent* owner)
    : TCustomslTreeView(owner),
      link_(std::make_unique<TDataLinkTreeView>(this)),
      index_(std::make_unique<TslDBTreeNodes>(this)),
      root_value_(Null()) {
  node_font_ = FontAppearance();
  SetOptions(
      {trDBCanDelete, trDBConfirmDelete, trCanDBNavigate, trSmartRecordCopy, trCheckHasChildren});
}

TslDBTreeView::~TslDBTreeView() {
  ReleaseEditor();
  link_->Detach();
  link_->SetDataSource(nullptr);
  if (HandleAllocated()) {
    const auto busy = SetForScope(busy_, true);
    index_->Clear();
    Items()->Clear();
  }
}

void TslDBTreeView::SetDataSource(TDataSource* value) {
  TDataSource* old = link_->DataSource();
  if (old == value) return;
  if (old) old->RemoveFreeNotification(this);
  link_->SetDataSource(value);
  if (value) value->FreeNotification(this);
}

void TslDBTreeView::Notification(TComponent* component, TOperation operation) {
  TCustomslTreeView::Notification(component, operation);
  if (operation == opRemove && component && component == link_->DataSource())
    SetDataSource(nullptr);
}

void TslDBTreeView::SetFieldName(String& name, const String& value) {
  if (name == value) return;
  name = value;
  RebindAndRebuild();
}

void TslDBTreeView::SetSeparatedSt(const String& value) {
  if (separated_st_ == value) return;
  separated_st_ = value;
  if (!display_fields_.empty()) RebindAndRebuild();
}

void TslDBTreeView::SetOptions(TslDBTreeViewOptions value) {
  if (options_ == value) return;
  options_ = value;
  TslDeleteOptions del;
  if (value.Contains(trDBCanDelete)) del.Include(sdoCanDelete);
  if (value.Contains(trDBConfirmDelete)) del.Include(sdoConfirmDelete);
  SetDeleteOptions(del);
  if (HandleAllocated()) RebuildTree();
}

void TslDBTreeView::SetRootValue(const Variant& value) {
  if (VarIsNull(root_value_)) {
    root_value_ = value;
  } else {
    try {
      root_value_ = VarAsType(value, VarType(root_value_));
    } catch (const Exception&) {
      root_value_ = Null();
    }
  }
  if (!options_.Contains(trSmartRecordLoad)) return;
  // Other top-level records: the loaded nodes below the old ones mean nothing now.
  const auto busy = SetForScope(busy_, true);
  index_->Clear();
  Items()->Clear();
  RebindAndRebuild();
}

bool TslDBTreeView::IsNumericField(const TField* field) {
  switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc:
      return true;
    default:
      return false;
  }
}

void TslDBTreeView::Change(TTreeNode* node) {
  auto* dbNode = dynamic_cast<TslDBTreeNode*>(node);
  if (dbNode && !busy_ && key_field_ && link_->Active()) {
    const auto busy = SetForScope(busy_, true);
    TDataSet* ds = link_->DataSet();
    const Variant& key = dbNode->KeyValue();
    if (!VarIsNull(key) && !VarIsEmpty(key) && !KeyEqual(key, key_field_->AsVariant()) &&
        ds->State() != dsInsert && !(ds->Bof() && ds->Eof())) {
      // Leaving an edited record posts it, and the post's field changes go
      // to the selected node: the edited record's node is selected for the
      // time of the move, unseen.
      TslDBTreeNode* edited = ds->State() == dsEdit ? NodeOfCurrentRecord() : nullptr;
      const bool swap = edited && edited != dbNode;
      if (swap) {
        Items()->BeginUpdate();
        SetSelected(edited);
      }
      TScopeExit putBack([&] {
        if (!swap) return;
        if (HandleAllocated()) SetSelected(dbNode);
        Items()->EndUpdate();
      });
      try {
        DataSetLocate(ds, key_field_name_, key, {});
      } catch (const Exception&) {
        // The selection stays where the user put it even when the record
        // cannot be reached; OnChange still follows.
      }
    }
  }
  TCustomslTreeView::Change(node);
}

bool TslDBTreeView::CanExpand(TTreeNode* node) {
  if (!TCustomslTreeView::CanExpand(node)) return false;
  if (auto* dbNode = dynamic_cast<TslDBTreeNode*>(node);
      dbNode && options_.Contains(trSmartRecordLoad))
    dbNode->SetChildrenLoaded(true);
  return true;
}

void TslDBTreeView::Collapse(TTreeNode* node) {
  TCustomslTreeView::Collapse(node);
  auto* dbNode = dynamic_cast<TslDBTreeNode*>(node);
  if (!dbNode || !options_.Contains(trSmartRecordLoad)) return;
  const auto collapsing = SetForScope(collapsing_, true);
  dbNode->SetChildrenLoaded(false);
}

void TslDBTreeView::SubclassEditor(HWND editor) {
  if (editor_ == editor || !editor) return;
  ReleaseEditor();
  editor_ = editor;
  editor_previous_ = GetWindowProc(editor);
  editor_proc_ = MakeWndProc([this](HWND e, UINT m, WPARAM w, LPARAM l) {
    // The editor's last message: it goes back to its own procedure first.
    if (m == WM_NCDESTROY) {
      const WNDPROC previous = editor_previous_;
      ReleaseEditor();
      return CallWindowProc(previous, e, m, w, l);
    }
    return EditorWndProc(e, m, w, l);
  });
  SetWindowProc(editor, editor_proc_);
}

void TslDBTreeView::ReleaseEditor() {
  if (!editor_) return;
  if (IsWindow(editor_) && GetWindowProc(editor_) == editor_proc_)
    SetWindowProc(editor_, editor_previous_);
  FreeWndProc(editor_proc_);
  editor_ = nullptr;
  editor_proc_ = editor_previous_ = nullptr;
}

TTreeNode* TslDBTreeView::CreateNode() {
  // Without key and parent fields the tree holds plain nodes.
  if (!key_field_ || !parent_field_) return TCustomslTreeView::CreateNode();
  TslDBTreeNode* node;
  if (placeholder_) {
    node = new TslDBTreeNode(Items(), nullptr, Null());
  } else if (busy_) {
    node = adding_record_node_ ? new TslDBTreeNode(Items(), index_.get(), std::move(*record_key_))
                               : new TslDBTreeNode(Items(), index_.get(), key_field_->AsVariant());
    // The node of the current record takes its images before its item is
    // inserted: the insert carries them, and no message per node follows.
    if (adding_record_node_) {
      if (image_field_) node->SetImageIndex(record_image_);
      if (state_field_) node->SetStateIndex(record_state_);
    }
  } else {
    node = new TslDBTreeNode(Items(), index_.get(), NewKeyValue());
    node->IsNew = true;
  }
  if (SelectedIndex() != -1) node->SetSelectedIndex(SelectedIndex());
  return node;
}

void TslDBTreeView::CreateWnd() {
  TCustomslTreeView::CreateWnd();
  if (key_field_ && list_field_ && parent_field_) RebuildTree();
}

void TslDBTreeView::DestroyWnd() {
  {
    const auto busy = SetForScope(busy_, true);
    index_->Clear();
    Items()->Clear();
  }
  TCustomslTreeView::DestroyWnd();
}

void TslDBTreeView::CreateHandle() {
  const auto busy = SetForScope(busy_, true);
  TCustomslTreeView::CreateHandle();
}

TslDBTreeNodeAppearance TslDBTreeView::FontAppearance() {
  return {clWindow, Font()->Color(), Font()->Style(), Font()->Name()};
}

void TslDBTreeView::KeepNodeFonts() {
  TslDBTreeNodeAppearance now = FontAppearance();
  if (now.FontColor == node_font_.FontColor && now.FontStyle == node_font_.FontStyle &&
      now.FontName == node_font_.FontName)
    return;
  for (TTreeNode* node = Items()->GetFirstNode(); node; node = node->GetNext())
    if (auto* dbNode = dynamic_cast<TslDBTreeNode*>(node); dbNode && !dbNode->appearance_)
      dbNode->appearance_ = std::make_unique<TslDBTreeNodeAppearance>(node_font_);
  node_font_ = std::move(now);
}

void TslDBTreeView::Dispatch(TMessage& message) {
  if (message.Msg == CM_FONTCHANGED) KeepNodeFonts();
  // The window going (with its parent, not through DestroyWnd) takes every
  // item, and each node with it: the index is let go at once rather than
  // renumbered after each node.
  if (message.Msg == WM_DESTROY) index_->Clear();
  if (message.Msg == TVM_DELETEITEM) {
    DeleteItemWithRecords(message);
    return;
  }
  TCustomslTreeView::Dispatch(message);
  if (message.Msg == TVM_INSERTITEM) ItemInserted(message);
  if (message.Msg == TVM_SETITEM) ItemTextSet(message);
  // The label editor tells its parent when it takes the focus, right after
  // it is made, whoever started the editing.
  if (message.Msg == WM_COMMAND && HIWORD(message.WParam) == EN_SETFOCUS && HandleAllocated() &&
      reinterpret_cast<HWND>(message.LParam) == TreeView_GetEditControl(Handle())) {
    SubclassEditor(reinterpret_cast<HWND>(message.LParam));
    PrepareEditor(reinterpret_cast<HWND>(message.LParam));
  }
  if (message.Msg == TVM_EXPAND && (message.WParam & TVE_ACTIONMASK) == TVE_COLLAPSE &&
      options_.Contains(trSmartRecordLoad))
    if (TTreeNode* selected = Selected()) Change(selected);
  if (message.Msg != WM_PAINT && message.Msg != TVM_SELECTITEM) return;
  if (!HandleAllocated() || Focused() || busy_) return;
  TTreeNode* node = Selected();
  if (!node) return;
  if (message.Msg == WM_PAINT && (!node->IsVisible() || IsEditing())) return;
  DrawSelectionFrame();
}

void TslDBTreeView::DrawSelectionFrame() {
  TTreeNode* node = Selected();
  if (!node) return;
  const RECT rect = node->DisplayRect(true);
  HDC dc = GetDC(Handle());
  HBRUSH brush = CreateSolidBrush(ColorToRGB(Font()->Color()));
  FrameRect(dc, &rect, brush);
  DeleteObject(brush);
  ReleaseDC(Handle(), dc);
}

String TslDBTreeView::GetNodeText(TTreeNode* node) {
  if (auto* dbNode = dynamic_cast<TslDBTreeNode*>(node); dbNode && !display_fields_.empty())
    return dbNode->ListText();
  return node->Text();
}

bool TslDBTreeView::IsCustomDraw() {
  return static_cast<bool>(OnCustomDraw) || index_->OwnAppearanceCount > 0;
}

void TslDBTreeView::DoCustomDraw(TTreeNode* node, TFont* font, TColor& color, TColor& bkColor) {
  if (OnCustomDraw) {
    TCustomslTreeView::DoCustomDraw(node, font, color, bkColor);
    return;
  }
  auto* dbNode = dynamic_cast<TslDBTreeNode*>(node);
  if (!dbNode || !dbNode->UseOwnAppearance) return;
  font->SetStyle(dbNode->FontStyle());
  font->SetName(dbNode->FontName());
  font->SetColor(dbNode->FontColor());
  color = dbNode->FontColor();
  bkColor = dbNode->Color();
}

void DeclareslDBTreeProperties() {
  static std::once_flag declared;
  std::call_once(declared, [] {
    DeclareTreeViewProperties();
    // The drag tree's level in the chain keeps this class deeper than the
    // window-control declarations, whose properties would otherwise be
    // picked for it as an equally deep match.
    TPublishedClass<TCustomslTreeView, TCustomTreeView>();
    using T = TslDBTreeView;
    TPublishedClass<T, TCustomslTreeView>()
        .AddBoolean("ShowNodeHint", &T::ShowNodeHint, &T::SetShowNodeHint, true)
        .AddInteger("SelectedIndex", &T::SelectedIndex, &T::SetSelectedIndex, -1)
        .AddComponent("DataSource", &T::DataSource, &T::SetDataSource)
        .AddString("KeyField", &T::KeyField, &T::SetKeyField)
        .AddString("ParentField", &T::ParentField, &T::SetParentField)
        .AddString("ListField", &T::ListField, &T::SetListField)
        .AddString("DisplayField", &T::DisplayField, &T::SetDisplayField)
        .AddString("ImageIndexField", &T::ImageIndexField, &T::SetImageIndexField)
        .AddString("StateIndexField", &T::StateIndexField, &T::SetStateIndexField)
        .AddVariant("RootValue", &T::RootValue, &T::SetRootValue)
        .AddString("SeparatedSt", &T::SeparatedSt, &T::SetSeparatedSt)
        .AddSet("Options", &T::Options, &T::SetOptions,
                {"trDBCanDelete", "trDBConfirmDelete", "trCanDBNavigate", "trSmartRecordLoad",
                 "trSmartRecordCopy", "trCheckHasChildren"},
                0b110111)
        .AddBoolean("RaiseOnError", &T::RaiseOnError, &T::SetRaiseOnError, true);
  });
}
