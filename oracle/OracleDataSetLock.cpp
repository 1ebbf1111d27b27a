// oracle/OracleDataSetLock.cpp
//
// Locking, checking and refreshing a record of the Oracle dataset: one
// statement selects the record's row by rowid (from the updating table, or
// through the dataset's own query to refresh calculated columns too), with
// "for update nowait" when it locks. Its values are compared with the
// record's, to find changes another user made, or copied into the record.
// Editing starts with this step as LockingMode and RefreshOptions ask.
#include <cmath>
#include <cstring>

#include "oracle/OracleDataSet.h"
#include "oracle/OracleDmlBuilder.h"
#include "oracle/OracleErrors.h"
#include "oracle/OracleText.h"
#include "oracle/OracleTypes.h"
#include "platform/data/DataMessages.h"
#include "platform/rtl/StringUtils.h"

using namespace OracleRecord;

namespace {

bool IsStoredKind(const TField* field) {
  return field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc;
}

bool BlankAfterTrim(const Variant& value) {
  return value.Type() == varString && TrimRight(value.AsString()).empty();
}

}  // namespace

bool TOracleDataSet::LockRecord(bool CheckOnly) {
  return BuildLockRefreshCheck(!CheckOnly, true, false, false, nullptr);
}

void TOracleDataSet::InternalEdit() {
  CheckNotQBE();
  ForgetBlobEdits();
  if (!records_ || position_ < 0 || position_ >= records_->VisibleCount()) return;
  TRecordBuffer record = records_->Records(position_);
  const bool beforeEdit = refresh_options_.Contains(roBeforeEdit);
  if ((locking_mode_ == lmLockDelayed || locking_mode_ == lmNone) && !beforeEdit) return;
  if (FindLogItem(RecordId(record))) return;
  const bool lock = locking_mode_ == lmLockImmediate;
  bool check = lock || locking_mode_ == lmCheckImmediate;
  bool refresh = false, useQuery = false;
  if (beforeEdit) {
    refresh = true;
    useQuery = refresh_options_.Contains(roAllFields);
    check = false;
  }
  edit_point_set_ = false;
  if (lock) SetEditPoint();
  try {
    BuildLockRefreshCheck(lock, check, refresh, useQuery, record);
  } catch (...) {
    // A lock taken before the check failed goes with the refused edit.
    try {
      ReleaseEditPoint();
    } catch (...) {
    }
    throw;
  }
  // The edit starts from the refreshed values.
  if (refresh && ActiveBuffer())
    std::memcpy(ActiveBuffer() + HeaderSize, record + HeaderSize, std::size_t(field_area_size_));
}

bool TOracleDataSet::BuildLockRefreshCheck(bool Lock, bool Check, bool Refresh, bool UseQuery,
                                           TRecordBuffer Record) {
  TRecordBuffer target = Record;
  if (!target && records_ && position_ >= 0 && position_ < records_->VisibleCount())
    target = records_->Records(position_);
  const String rowId = Record ? RowId(Record) : CurrentRowId();
  bool lockPoint = false;
  if (Lock) {
    SetLockPoint();
    lockPoint = true;
  }
  String unused;
  if (Refresh) {
    Check = false;
    const TDataSetState saved = SetTempState(dsNewValue);
    bool applied;
    try {
      applied = FireApplyRecord('R', unused);
    } catch (...) {
      RestoreState(saved);
      throw;
    }
    RestoreState(saved);
    if (applied) Refresh = false;
  }
  if (Lock && FireApplyRecord('L', unused)) Lock = Check = false;
  if (Check && FireApplyRecord('C', unused)) Check = false;
  if (!Lock && !Check && !Refresh) return false;

  try {
    CheckRowId(rowId, "A lock, refresh or check");
    const String lockColumn = Lock && UseQuery ? LockColumn() : String();
    TOracleQuery* query = PrepareDMLQuery(false);
    query->SetStringFieldsOnly(StringFieldsOnly());
    query->ClearVariables();
    query->DeclareVariable("quelt__rowid", Oracle::otString);
    query->SetVariable("quelt__rowid", rowId);
    TStringList* sql = query->SQL();
    sql->Clear();
    if (!UseQuery) {
      for (const String& line : OracleDml::TableRowSelect(GetUpdatingTableName(), Lock))
        sql->Add(line);
    } else {
      String text = main_query_->SQLWithSubstitutions();
      // The conditions typed in query-by-example chose the rows shown, not
      // what a row may become: an edit that leaves them must still be
      // refreshed, so the query as it was before them selects the row.
      if (text.find(QBEMarker) != String::npos)
        text = main_query_->WithSubstitutions(qbe_saved_sql_);
      for (const String& line : OracleDml::QueryRowSelect(text, GetTableAlias(), lockColumn))
        sql->Add(line);
      CopyMainQueryVariables(query, sql->Text());
    }
    query->Execute();
    if ((Lock || Check) && query->Eof()) RaiseTranslated('L', 0, OracleDataSetTexts::RecordDeleted);
    bool result = false;
    if (Refresh && !query->Eof() && target) result = CopyServerValues(query, target);
    // The lock point is rolled back below, on the way out.
    if (Check && target && RecordChangedOnServer(query, target))
      RaiseTranslated('L', 0, OracleDataSetTexts::RecordChanged);
    return result;
  } catch (...) {
    if (lockPoint) {
      try {
        RollbackToLockPoint();
      } catch (...) {
      }
    }
    try {
      throw;
    } catch (EOracleError& e) {
      RaiseTranslated('L', e.ErrorCode,
                      e.ErrorCode == 54 ? OracleDataSetTexts::RecordLocked : e.Message());
    }
  }
}

String TOracleDataSet::LockColumn() {
  // "for update of" locks the rows of the tables its columns belong to: the
  // column must be one of the updating table's, or the server refuses the
  // name or locks another table's row. The first data field that is such a
  // column names it; a query showing none of them names the table's first.
  // Found once per open and updating table.
  const String tableName = GetUpdatingTableName();
  if (lock_column_table_ == tableName && !lock_column_.empty()) return lock_column_;
  TOracleQuery* table = PrepareDMLQuery(false);
  table->ClearVariables();
  table->SQL()->SetText("select * from " + tableName);
  table->Describe();
  String column;
  bool anyData = false;
  for (TField* field : Fields()) {
    if (field->FieldKind() != fkData) continue;
    anyData = true;
    if (table->FieldIndex(field->FieldName()) >= 0) {
      column = field->FieldName();
      break;
    }
  }
  if (column.empty()) {
    if (!anyData || table->FieldCount() == 0) throw Exception(Name() + ": No data fields");
    column = table->FieldName(0);
  }
  lock_column_table_ = tableName;
  lock_column_ = column;
  return column;
}

bool TOracleDataSet::ValuesEqual(TField* field, const Variant& oldValue,
                                 const Variant& serverValue) {
  const bool oldNull =
      oldValue.IsNull() || (field->DataType() == ftString && BlankAfterTrim(oldValue));
  const bool serverNull =
      serverValue.IsNull() || serverValue.IsEmpty() || BlankAfterTrim(serverValue);
  if (oldNull != serverNull) return false;
  if (oldNull) return true;
  switch (FieldVariableType(field)) {
    case Oracle::otFloat:
      return OracleData::FloatsEqual(oldValue.AsDouble(), serverValue.AsDouble());
    case Oracle::otString: {
      String server = serverValue.AsString();
      const std::size_t size = std::size_t(field->DataSize() - 1);
      if (field->DataType() == ftString && server.size() > size) server.resize(size);
      return TrimRight(oldValue.AsString()) == TrimRight(server);
    }
    case Oracle::otDate:
      return std::fabs(double(oldValue.AsDateTime()) - double(serverValue.AsDateTime())) <=
             1.0 / 86400.0;
    default:
      return oldValue == serverValue;
  }
}

bool TOracleDataSet::RecordChangedOnServer(TOracleQuery* query, TRecordBuffer record) {
  TRecordUnderTest test(this, record);
  for (TField* field : Fields()) {
    if (field->FieldKind() != fkData || field->IsBlob()) continue;
    const Integer column = query->FieldIndex(field->FieldName());
    if (column < 0) continue;
    if (!ValuesEqual(field, field->Value(), query->Field(column))) return true;
  }
  return false;
}

bool TOracleDataSet::CopyServerValues(TOracleQuery* query, TRecordBuffer record) {
  bool changed = false;
  {
    TRecordUnderTest test(this, record);
    for (TField* field : Fields()) {
      if (!IsStoredKind(field) || field->IsBlob()) continue;
      const Integer column = query->FieldIndex(field->FieldName());
      if (column < 0) continue;
      if (ValuesEqual(field, field->Value(), query->Field(column))) continue;
      ConvertColumn(record, field, query, column);
      changed = true;
    }
  }
  if (AfterRefreshRecord) AfterRefreshRecord(this);
  return changed;
}
