// ui/slDBTreeNodes.cpp
//
// The data-bound tree's node index: the keyed nodes sorted by key, each
// node's SortIndex its position. Integer keys are searched as numbers,
// galloping out from a hint (records mostly come in key order), other keys
// by binary search with the general comparison. Removing many nodes at once
// leaves holes that are closed in one pass, so that it stays linear.
#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "platform/rtl/ScopeExit.h"
#include "ui/slDBTree.h"
#include "ui/slDBTreeKeys.h"

// --- TslDBTreeNodes -----------------------------------------------------

TslDBTreeNodes::~TslDBTreeNodes() {
  destroying_ = true;
  Clear();
}

namespace {

// The first position in [low, high] whose key is not below `key`, known to
// lie there (high when every key before it is below), searched in doubling
// steps from `low` up.
Integer GallopUp(const Int64* keys, Integer low, Integer high, Int64 key) {
  for (Integer step = 1; high - low > step; step *= 2) {
    const Integer probe = low + step - 1;
    if (keys[probe] >= key) {
      high = probe;
      break;
    }
    low = probe + 1;
  }
  return static_cast<Integer>(std::lower_bound(keys + low, keys + high, key) - keys);
}

// The same, searched in doubling steps from `high` down.
Integer GallopDown(const Int64* keys, Integer low, Integer high, Int64 key) {
  for (Integer step = 1; high - low > step; step *= 2) {
    const Integer probe = high - step;
    if (keys[probe] < key) {
      low = probe + 1;
      break;
    }
    high = probe;
  }
  return static_cast<Integer>(std::lower_bound(keys + low, keys + high, key) - keys);
}

// How far apart two numbers are, `below` not above `above`, capped at `cap`
// (the difference of extreme keys does not fit an Int64).
Integer Distance(Int64 below, Int64 above, Integer cap) {
  const auto d = static_cast<std::uint64_t>(above) - static_cast<std::uint64_t>(below);
  return d >= static_cast<std::uint64_t>(cap) ? cap : static_cast<Integer>(d);
}

}  // namespace

Integer TslDBTreeNodes::IntKeyPosition(Int64 key, Integer near) const {
  const Int64* keys = int_keys_.data();
  const Integer count = Count();
  // Keys arriving in ascending order, the usual build, go last: one
  // comparison, no search.
  if (key > keys[count - 1]) return count;
  if (near < 0) return static_cast<Integer>(std::lower_bound(keys, keys + count, key) - keys);
  near = std::min(near, count - 1);
  // The keys are distinct integers in ascending order, so two of them lie at
  // least as far apart in value as in position: the key's place is no
  // further from `near` than its distance in value. Keys given one after
  // another (a table's ids) put it exactly there, and each gap between only
  // widens the search by a step.
  if (keys[near] < key) {
    const Integer high = near + Distance(keys[near], key, count - 1 - near);
    return GallopDown(keys, near + 1, high, key);
  }
  const Integer low = near - Distance(key, keys[near], near);
  return GallopUp(keys, low, near, key);
}

bool TslDBTreeNodes::FindKeyIndex(const Variant& key, Integer& index) const {
  return FindKeyIndexNear(key, -1, index);
}

bool TslDBTreeNodes::FindIntKeyIndexNear(Int64 key, Integer near, Integer& index) const {
  // Unless every key is a number, the general search compares them.
  if (other_keys_ != 0) return FindKeyIndexNear(Variant(key), near, index);
  index = -1;
  const Integer count = Count();
  if (count == 0) return false;
  // Every key a number: search the numbers side by side, not node by node.
  index = IntKeyPosition(key, near);
  if (index == count) return false;
  if (int_keys_[static_cast<std::size_t>(index)] == key) return true;
  if (index == 0) index = -1;
  return false;
}

bool TslDBTreeNodes::FindKeyIndexNear(const Variant& key, Integer near, Integer& index) const {
  index = -1;
  const Integer count = Count();
  if (count == 0 || key.IsNull()) return false;
  // Integer keys against integer keys compare as the numbers kept in the
  // nodes; anything else as KeyGreater and KeyEqual compare it.
  const bool isInt = IsIntegerVariant(key);
  const Int64 intKey = isInt ? key.AsInt64() : 0;
  if (isInt && other_keys_ == 0) return FindIntKeyIndexNear(intKey, near, index);
  const auto nodeAbove = [&](const TslDBTreeNode* n) {
    return isInt && n->has_int_key_ ? n->IntKey() > intKey : KeyGreater(n->key_value_, key);
  };
  const auto nodeBelow = [&](const TslDBTreeNode* n) {
    return isInt && n->has_int_key_ ? n->IntKey() < intKey : KeyGreater(key, n->key_value_);
  };
  if (nodeAbove(list_.front())) return false;
  if (nodeBelow(list_.back())) {
    index = count;
    return false;
  }
  // The first position whose key is not below the key.
  Integer low = 0, high = count - 1;
  while (low < high) {
    const Integer mid = low + (high - low) / 2;
    if (nodeBelow(list_[static_cast<std::size_t>(mid)]))
      low = mid + 1;
    else
      high = mid;
  }
  index = low;
  const TslDBTreeNode* found = list_[static_cast<std::size_t>(low)];
  return isInt && found->has_int_key_ ? found->IntKey() == intKey
                                      : KeyEqual(found->key_value_, key);
}

TslDBTreeNode* TslDBTreeNodes::FindNode(const Variant& key) const {
  return FindNodeNear(key, -1);
}

TslDBTreeNode* TslDBTreeNodes::FindNodeNear(const Variant& key, Integer near) const {
  Integer index;
  return FindKeyIndexNear(key, near, index) ? Node(index) : nullptr;
}

TslDBTreeNode* TslDBTreeNodes::ParentNodeOfKey(const TslDBTreeNode* node,
                                               const Variant& key) const {
  if (VarIsNull(key)) return nullptr;
  // The tree's own node class, checked exactly (a cheaper question than a
  // cast that searches the hierarchy): other parents are left to the search.
  TTreeNode* above = node->Parent();
  if (!above || typeid(*above) != typeid(TslDBTreeNode)) return nullptr;
  auto* parent = static_cast<TslDBTreeNode*>(above);
  // One node per key: the parent holding the key is the node of the key.
  return parent->index_ == this && parent->sort_index_ >= 0 && KeyEqual(parent->key_value_, key)
             ? parent
             : nullptr;
}

bool TslDBTreeNodes::Insert(TslDBTreeNode* node) {
  Integer index;
  if (node->key_value_.IsNull()) return false;
  if (node->has_int_key_ ? FindIntKeyIndexNear(node->IntKey(), -1, index)
                         : FindKeyIndex(node->key_value_, index))
    return false;
  index = std::max<Integer>(index, 0);
  list_.insert(list_.begin() + index, node);
  int_keys_.insert(int_keys_.begin() + index, node->has_int_key_ ? node->IntKey() : 0);
  if (!node->has_int_key_) ++other_keys_;
  for (auto i = static_cast<std::size_t>(index); i < list_.size(); ++i)
    list_[i]->sort_index_ = static_cast<Integer>(i);
  return true;
}

void TslDBTreeNodes::Remove(TslDBTreeNode* node) {
  if (batch_) {
    Vacate(node);
    return;
  }
  const auto index = static_cast<std::size_t>(node->sort_index_);
  node->sort_index_ = -1;
  if (!node->has_int_key_) --other_keys_;
  list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(index));
  int_keys_.erase(int_keys_.begin() + static_cast<std::ptrdiff_t>(index));
  for (std::size_t i = index; i < list_.size(); ++i)
    list_[i]->sort_index_ = static_cast<Integer>(i);
}

void TslDBTreeNodes::Vacate(TslDBTreeNode* node) {
  const auto index = static_cast<std::size_t>(node->sort_index_);
  node->sort_index_ = -1;
  if (!node->has_int_key_) --other_keys_;
  list_[index] = nullptr;
  first_hole_ = std::min(first_hole_, index);
}

void TslDBTreeNodes::CloseHoles() {
  std::size_t kept = std::min(first_hole_, list_.size());
  first_hole_ = static_cast<std::size_t>(-1);
  for (std::size_t i = kept; i < list_.size(); ++i) {
    if (!list_[i]) continue;
    list_[kept] = list_[i];
    int_keys_[kept] = int_keys_[i];
    list_[kept]->sort_index_ = static_cast<Integer>(kept);
    ++kept;
  }
  list_.resize(kept);
  int_keys_.resize(kept);
}

void TslDBTreeNodes::RemoveNodes(const std::vector<TslDBTreeNode*>& nodes) {
  for (TslDBTreeNode* node : nodes)
    if (node->index_ == this && node->sort_index_ >= 0) Vacate(node);
  // Inside a prune the holes stay until it ends: it walks the index by position.
  if (!batch_) CloseHoles();
}

void TslDBTreeNodes::Clear() {
  for (TslDBTreeNode* node : list_)
    if (node) node->sort_index_ = -1;
  list_.clear();
  int_keys_.clear();
  other_keys_ = 0;
  first_hole_ = static_cast<std::size_t>(-1);
}

void TslDBTreeNodes::Prefetch(Integer position) const {
  if (position < 0 || position >= Count()) return;
  const char* node = reinterpret_cast<const char*>(list_[static_cast<std::size_t>(position)]);
  for (std::size_t at = 0; at < sizeof(TslDBTreeNode); at += 64) __builtin_prefetch(node + at);
  __builtin_prefetch(node + sizeof(TslDBTreeNode) - 1);
}

void TslDBTreeNodes::ReparentTopLevelNodes() {
  std::vector<TslDBTreeNode*> top;
  for (TTreeNode* n = tree_->Items()->GetFirstNode(); n; n = n->GetNextSibling())
    if (auto* node = dynamic_cast<TslDBTreeNode*>(n)) top.push_back(node);
  for (TslDBTreeNode* node : top) {
    if (!node->Refreshed) continue;
    TslDBTreeNode* parent = FindNode(node->ParentValue);
    if (parent && parent != node) tree_->MoveNodeUnder(node, parent);
  }
}

void TslDBTreeNodes::PruneUnrefreshedNodes() {
  // The usual rebuild refreshed every node: nothing goes, nothing moves.
  if (std::all_of(list_.begin(), list_.end(),
                  [](const TslDBTreeNode* node) { return node->Refreshed; }))
    return;
  // One pass leaves what restarting after each removal would, without
  // renumbering the index per removal: removed nodes leave holes, closed
  // once at the end.
  batch_ = true;
  TScopeExit close([this] {
    batch_ = false;
    CloseHoles();
  });
  // A node whose record remains does not go with a parent whose record
  // went: it moves to the top level, where a build from nothing puts a
  // record whose parent has no node.
  std::vector<TslDBTreeNode*> orphans;
  for (TslDBTreeNode* node : list_) {
    if (!node->Refreshed) continue;
    auto* parent = dynamic_cast<TslDBTreeNode*>(node->Parent());
    if (parent && !parent->Refreshed && parent->sort_index_ >= 0) orphans.push_back(node);
  }
  for (TslDBTreeNode* node : orphans) tree_->MoveNodeUnder(node, nullptr);
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (TslDBTreeNode* node = list_[i]; node && !node->Refreshed) node->Delete();
}

void TslDBTreeNodes::ReparentNode(TslDBTreeNode* node, const Variant& value) {
  if (!(VarIsNull(value) && VarIsNull(node->ParentValue)) && !KeyEqual(node->ParentValue, value))
    node->ParentValue = value;
  TslDBTreeNode* parent = FindNode(value);
  if (parent != node->Parent()) {
    if (!parent || parent == node) {
      tree_->MoveNodeUnder(node, nullptr);
    } else if (!parent->HasAsParent(node)) {
      node->SetFocused(false);
      tree_->MoveNodeUnder(node, parent);
    }
  }
  const String text = tree_->NodeText();
  if (node->Text() != text) node->SetText(text);
  tree_->Invalidate();
}
