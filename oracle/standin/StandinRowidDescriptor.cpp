// oracle/standin/StandinRowidDescriptor.cpp
//
// ROWID descriptors: 24 bytes of plain memory each, which the statement's
// ROWID attribute fills with the row the last change touched. A client that
// converts descriptors to text (OCIRowidToChar) keeps a layout of its own
// in them, which no caller can decode; clients without that call lay them
// out as their generation does.
#include <cstring>

#include "oracle/standin/StandinModel.h"
#include "oracle/standin/StandinRowid.h"

namespace Standin {
namespace {

constexpr ub4 kRowidWords = 6;
constexpr ub4 kOpaqueMark = 0x44495752;  // "RWID"

}  // namespace

sword TModelServer::AllocateRowidDescriptor(void** descpp, void** usrmempp) {
  auto image = std::make_unique<ub4[]>(kRowidWords);
  *descpp = image.get();
  rowid_descriptors_[image.get()] = std::move(image);
  if (usrmempp) *usrmempp = nullptr;
  return OCI_SUCCESS;
}

sword TModelServer::FreeRowidDescriptor(void* descp) {
  rowid_values_.erase(descp);
  return rowid_descriptors_.erase(descp) ? OCI_SUCCESS : OCI_INVALID_HANDLE;
}

sword TModelServer::ReadRowid(const TStmtHandle* stmt, void* descriptor, TErrorHandle* error) {
  if (!rowid_descriptors_.count(descriptor)) return OCI_INVALID_HANDLE;
  if (!stmt->last_rowid) return Fail(error, OraError(1410, "invalid ROWID"));
  rowid_values_[descriptor] = {stmt->last_rowid, stmt->last_rowid_table};
  std::memset(descriptor, 0, kRowidWords * sizeof(ub4));
  if (rowid_layout_ == TRowidLayout::Opaque) {
    // The mark, then the row as this client numbers it.
    std::memcpy(descriptor, &kOpaqueMark, sizeof kOpaqueMark);
    std::memcpy(static_cast<char*>(descriptor) + 2 * sizeof(ub4), &stmt->last_rowid,
                sizeof stmt->last_rowid);
    return OCI_SUCCESS;
  }
  WriteRowidImage(RowidParts(stmt->last_rowid, stmt->last_rowid_table),
                  rowid_layout_ == TRowidLayout::FourValues, descriptor);
  return OCI_SUCCESS;
}

sword TModelServer::OCIRowidToChar(OCIRowid* rowidDesc, OraText* outbfp, ub2* outbflp,
                                   OCIError* errhp) {
  std::lock_guard lock(mutex_);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (!error || !rowid_descriptors_.count(rowidDesc)) return OCI_INVALID_HANDLE;
  if (!outbfp || !outbflp) return Fail(error, OraError(24315, "illegal attribute type"));
  const auto row = rowid_values_.find(rowidDesc);
  if (row == rowid_values_.end()) return Fail(error, OraError(1410, "invalid ROWID"));
  const std::string text = RowidText(RowidParts(row->second.first, row->second.second));
  // A buffer too short learns the length it needs.
  if (*outbflp < text.size()) {
    *outbflp = static_cast<ub2>(text.size());
    return Fail(error, OraError(1405, "fetched column value is NULL"));
  }
  std::memcpy(outbfp, text.data(), text.size());
  *outbflp = static_cast<ub2>(text.size());
  return OCI_SUCCESS;
}

void TModelServer::SetRowidLayout(TRowidLayout layout) {
  std::lock_guard lock(mutex_);
  rowid_layout_ = layout;
}

}  // namespace Standin
