// oracle/OracleQueryStatement.cpp
//
// TOracleQuery's statement steps: checking the client's answers and
// raising its errors (with the error's place in the text), parsing,
// binding the variables, describing the select list into field data and
// defining where the fetched values go, in both client generations.
#include <algorithm>

#include "oracle/OciConstants.h"
#include "oracle/OciHandle.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleQueryCodes.h"
#include "oracle/OracleText.h"
#include "platform/rtl/Checked.h"
#include "platform/rtl/StringUtils.h"

using namespace OracleQueryCodes;

namespace {

constexpr ub4 kNativeSyntax = 1;

constexpr ub4 kDynamicFetch = 2;
// What the older generation reads of a LONG in one call.
constexpr Integer kOci7LongDefine = 2000;

// The older generation binds a cursor variable as its data area.
constexpr ub2 kOci7Cursor = 102;

// The statement type attribute in the older generation's function codes.
Integer FunctionCodeOfStatementType(ub2 type) {
  switch (type) {
    case 1:
      return 4;  // select
    case 2:
      return 5;  // update
    case 3:
      return 9;  // delete
    case 4:
      return 3;  // insert
    case 8:
    case 9:
      return 34;  // begin, declare
    default:
      return -1;
  }
}

// Statements whose parse stays good for the next run of the same text. DDL
// is parsed each time: running it again must do it again.
bool Reusable(Integer code) {
  switch (code) {
    case 3:
    case 4:
    case 5:
    case 9:
    case 33:
    case 34:
    case 35:
    case 54:
    case 55:
    case 56:
      return true;
    default:
      return false;
  }
}

// The client asks for memory for the next piece of a LONG value: pieces of
// 2000 bytes, doubling while below 32000 bytes.
sb4 LongPieceCallback(void* context, OCIDefine*, ub4 iter, void** buffer, ub4** length, ub1*,
                      void** indicator, ub2** code) {
  auto* field = static_cast<TFieldData*>(context);
  if (iter >= ub4(field->Rows)) return OCI_ERROR;
  Integer size = kFirstLongPiece;
  if (const Integer count = field->LongPieces.Count(); count > 0) {
    const Integer last = static_cast<TLongPiece*>(field->LongPieces.Items(count - 1))->Size();
    size = last < kLongPieceLimit ? std::min(last * 2, kLongPieceLimit) : last;
  }
  auto* piece = static_cast<TLongPiece*>(field->LongPieces.Add());
  piece->SetSize(size);
  *buffer = piece->Buffer();
  *length = &piece->Length;
  *indicator = &field->Indicators[iter];
  *code = nullptr;
  return OCI_CONTINUE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Client calls and their errors

bool TOracleQuery::Succeeded(sword status, Integer ignore) {
  last_status_ = status;
  session_->CheckStatus(status);
  if (!Oci8()) return status == 0 || (ignore != 0 && Integer(cda_.rc) == ignore);
  if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO || status == OCI_NEED_DATA)
    return true;
  if (status == OCI_NO_DATA) return ignore == kNoDataFound;
  if (status == OCI_ERROR && ignore != 0)
    return Oracle::OracleErrorCode(session_, error_id_) == ignore;
  return false;
}

void TOracleQuery::ComputeErrorPosition() {
  ub2 offset = cda_.peo;
  if (Oci8()) {
    if (!stmt_) return;
    OracleCI::OCIAttrGet(stmt_, kHtypeStmt, &offset, nullptr,
                         OracleCI::OCI81Present ? kAttrParseErrorOffset : kAttrParseErrorOffset80,
                         error2_);
  }
  Integer line = 0, column = 0;
  for (std::size_t i = 0; i < offset && i < cached_text_.size(); ++i) {
    if (cached_text_[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  error_line_ = line + 1;
  error_position_ = column + 1;
}

void TOracleQuery::Fail(bool position) {
  if (position) ComputeErrorPosition();
  TextChanged();
  try {
    FireAfterQuery();
  } catch (...) {
    session_->LeaveCall(false);
    throw;
  }
  if (Oci8() && last_status_ == OCI_INVALID_HANDLE) {
    session_->LeaveCall(false);
    throw Exception("The client refused a handle of the query");
  }
  session_->RaiseCallError(Oci8() ? error_id_ : Integer(cda_.rc), false);
}

void TOracleQuery::FireAfterQuery() {
  if (!after_query_pending_) return;
  after_query_pending_ = false;
  if (AfterQuery) AfterQuery(this);
}

// ---------------------------------------------------------------------------
// Parse, bind, describe, define

void TOracleQuery::Parse(bool Deferred) {
  error_line_ = 0;
  error_position_ = 0;
  if (cursor_variable_) {
    // Opened by the block that bound it: there is nothing to parse.
    function_code_ = kSelect;
    return;
  }
  OpenCursor();
  String text = SQLWithSubstitutions();
  std::erase(text, '\r');
  if (text.empty()) text.push_back(' ');  // not `= " "`: GCC 12 warns wrongly
  // Piecewise and array binds are bound afresh with a fresh parse.
  for (Integer i = 0; i < variables_->Count(); ++i) {
    const TVariableData* variable = variables_->Items(i);
    if (variable->ExternalType() == Oracle::otLong ||
        variable->ExternalType() == Oracle::otLongRaw || variable->IsPLSQLTable() ||
        variable->ElementCount() > 1)
      TextChanged();
  }
  if (array_size_ > 1) TextChanged();
  if (optimize_ && !cached_text_.empty() && cached_text_ == text && Reusable(function_code_))
    return;
  fields_.Clear();
  described_ = false;
  cached_text_ = text;
  function_code_ = 0;
  session_->EnterCall(false);
  if (!Oci8()) {
    // Version 7 behaviour.
    if (!Succeeded(OracleCI::oparse(&cda_, reinterpret_cast<OraText*>(text.data()), -1,
                                    Deferred ? 1 : 0, 2)))
      Fail(true);
    function_code_ = cda_.fc;
    ++parse_count_;
    session_->LeaveCall(false);
    return;
  }
  FreeStatement();
  if (!Succeeded(OracleCI::OCIHandleAlloc(session_->EnvHandle(), reinterpret_cast<void**>(&stmt_),
                                          kHtypeStmt, 0, nullptr)))
    Fail(false);
  // Rows come in blocks of the query's own size, never ahead of time.
  ub4 zero = 0;
  OracleCI::OCIAttrSet(stmt_, kHtypeStmt, &zero, 0, kAttrPrefetchRows, error_);
  OracleCI::OCIAttrSet(stmt_, kHtypeStmt, &zero, 0, kAttrPrefetchMemory, error_);
  if (!Succeeded(OracleCI::OCIStmtPrepare(stmt_, error_,
                                          reinterpret_cast<const OraText*>(text.c_str()),
                                          ub4(text.size()), kNativeSyntax, OCI_DEFAULT)))
    Fail(true);
  ub2 type = 0;
  if (!Succeeded(OracleCI::OCIAttrGet(stmt_, kHtypeStmt, &type, nullptr, kAttrStmtType, error_)))
    Fail(false);
  function_code_ = FunctionCodeOfStatementType(type);
  ++parse_count_;
  session_->LeaveCall(false);
}

void TOracleQuery::BindVariables() {
  array_size_ = 0;
  if (cursor_variable_) return;
  for (Integer i = 0; i < variables_->Count(); ++i) {
    TVariableData* variable = variables_->Items(i);
    const Integer type = variable->ExternalType();
    if (type == Oracle::otSubst) continue;
    const String& name = variable->Name();
    if (type == Oracle::otCursor) {
      BindCursorVariable(variable);
      continue;
    }
    if (Oracle::IsLobType(type)) {
      BindLobVariable(variable);
      continue;
    }
    if (type == Oracle::otObject || type == Oracle::otReference) {
      BindObjectVariable(variable);
      continue;
    }
    if (variable->IsComplex())
      throw Exception(name + " is a complex variable: this query binds plain values only");
    const bool table = variable->IsPLSQLTable();
    if (table) {
      array_size_ = 1;
    } else if (array_size_ == 0) {
      array_size_ = variable->ElementCount();
    } else if (array_size_ != variable->ElementCount()) {
      throw Exception("All arrays must be of equal size for Array DML");
    }
    const bool whole = type == Oracle::otLong || type == Oracle::otLongRaw;
    sb4 size = whole ? sb4(variable->ActualLength()) : sb4(variable->BufferSize());
    const ub2 bind_type = ub2(type == Oracle::otPLSQLString ? Oracle::otString : type);
    // The server takes no longer strings than its own limit, except in
    // PL/SQL, where the type that says so is bound and where a table's
    // elements may be as long as the language allows. The client steps
    // through an array by the bound size, so the elements are laid out at
    // that size: a width learnt after the values were set (at logon, or
    // from another session) narrows them here.
    if ((bind_type == Oracle::otString || bind_type == Oracle::otChar) &&
        type != Oracle::otPLSQLString && !table) {
      size = std::min(size, sb4(session_->MaxStringSize() + 1));
      if (variable->ElementCount() > 1) variable->FitStringElements(Integer(size));
    }
    const ub4 max_elements = table ? ub4(variable->ElementCount()) : 0;
    ub4* current_elements = table ? variable->CurrentElementsField() : nullptr;
    if (Oci8() && variable->BindHandle && variable->BoundAddress == variable->Buffer() &&
        variable->BoundIndicators == variable->Indicators())
      continue;
    OCIBind* bind = nullptr;
    session_->EnterCall(false);
    if (!Oci8()) {
      if (!Succeeded(
              OracleCI::obndra(&cda_, reinterpret_cast<OraText*>(const_cast<char*>(name.c_str())),
                               -1, variable->Buffer(), size, bind_type, -1, variable->Indicators(),
                               nullptr, nullptr, max_elements, current_elements, nullptr, -1, -1)))
        Fail(false);
      session_->LeaveCall(false);
      continue;
    }
    if (!Succeeded(OracleCI::OCIBindByName(
            stmt_, &bind, error_, reinterpret_cast<const OraText*>(name.c_str()), sb4(name.size()),
            variable->Buffer(), size, bind_type, variable->Indicators(), nullptr, nullptr,
            max_elements, current_elements, OCI_DEFAULT)))
      Fail(false);
    variable->BindHandle = bind;
    variable->BoundAddress = variable->Buffer();
    variable->BoundIndicators = variable->Indicators();
    session_->LeaveCall(false);
  }
}

void TOracleQuery::BindCursorVariable(TVariableData* variable) {
  const String& name = variable->Name();
  auto* target = dynamic_cast<TOracleQuery*>(
      static_cast<TObject*>(Oracle::OracleObjectFromId(variable->ObjectId())));
  if (!target) throw Exception("Cursor variable " + name + " cannot be nil");
  if (target == this) throw Exception("Cursor variable " + name + " cannot be its own query");
  void* address = target->OpenAsCursorVariable(session_);
  array_size_ = std::max(array_size_, 1);
  OCIBind* bind = nullptr;
  session_->EnterCall(false);
  if (!Oci8()) {
    if (!Succeeded(OracleCI::obndra(&cda_,
                                    reinterpret_cast<OraText*>(const_cast<char*>(name.c_str())), -1,
                                    static_cast<ub1*>(address), -1, kOci7Cursor, -1, nullptr,
                                    nullptr, nullptr, 0, nullptr, nullptr, -1, -1)))
      Fail(false);
  } else if (!Succeeded(OracleCI::OCIBindByName(
                 stmt_, &bind, error_, reinterpret_cast<const OraText*>(name.c_str()),
                 sb4(name.size()), address, 0, Oracle::otCursor, variable->Indicators(), nullptr,
                 nullptr, 0, nullptr, OCI_DEFAULT))) {
    Fail(false);
  }
  session_->LeaveCall(false);
}

void TOracleQuery::DescribeFields() {
  rows_per_fetch_ = read_buffer_;
  fields_.Clear();
  ub4 count = 0;
  session_->EnterCall(false);
  const auto fail = [this] {
    fields_.Clear();
    Fail(true);
  };
  if (!Oci8()) {
    for (sword position = 1;; ++position) {
      sb4 size = 0, name_length = 30, display = 0;
      sb2 type = 0, precision = 0, scale = 0, nullable = 0;
      sb1 name[30];
      if (!Succeeded(OracleCI::odescr(&cda_, position, &size, &type, name, &name_length, &display,
                                      &precision, &scale, &nullable),
                     1007))
        fail();
      if (cda_.rc == 1007) break;
      auto* field = static_cast<TFieldData*>(fields_.Add());
      field->DataSize = size;
      field->DBType = ub2(type);
      field->Name = String(reinterpret_cast<const char*>(name),
                           std::size_t(std::clamp<sb4>(name_length, 0, 30)));
      field->Precision = precision;
      field->Scale = scale;
      field->Nullable = nullable != 0;
    }
  } else if (!Succeeded(OracleCI::OCIAttrGet(stmt_, kHtypeStmt, &count, nullptr, kAttrParamCount,
                                             error_))) {
    fail();
  }
  for (ub4 position = 1; Oci8() && position <= count; ++position) {
    auto* field = static_cast<TFieldData*>(fields_.Add());
    void* param = nullptr;
    if (!Succeeded(OracleCI::OCIParamGet(stmt_, kHtypeStmt, error_, &param, position))) fail();
    ub2 size = 0, type = 0;
    // The client writes a select-list column's precision as two bytes (an
    // explicit describe's as one).
    sb2 precision = 0;
    ub1 nullable = 0;
    sb1 scale = 0;
    OraText* name = nullptr;
    ub4 name_length = 0;
    if (!Succeeded(
            OracleCI::OCIAttrGet(param, kDtypeParam, &size, nullptr, kAttrDataSize, error_)) ||
        !Succeeded(
            OracleCI::OCIAttrGet(param, kDtypeParam, &type, nullptr, kAttrDataType, error_)) ||
        !Succeeded(OracleCI::OCIAttrGet(param, kDtypeParam, reinterpret_cast<void*>(&name),
                                        &name_length, kAttrName, error_)) ||
        !Succeeded(OracleCI::OCIAttrGet(param, kDtypeParam, &precision, nullptr, kAttrPrecision,
                                        error_)) ||
        !Succeeded(OracleCI::OCIAttrGet(param, kDtypeParam, &scale, nullptr, kAttrScale, error_)) ||
        !Succeeded(
            OracleCI::OCIAttrGet(param, kDtypeParam, &nullable, nullptr, kAttrIsNull, error_)))
      fail();
    field->DataSize = size;
    field->DBType = type;
    // The name's text belongs to the parameter: it is copied before the
    // parameter goes.
    field->Name = name ? String(reinterpret_cast<const char*>(name), std::min<ub4>(name_length, 30))
                       : String();
    if (type == Oracle::otObject || type == Oracle::otReference) DescribeObjectField(field, param);
    OracleCI::OCIDescriptorFree(param, kDtypeParam);
    field->Precision = precision;
    field->Scale = scale;
    field->Nullable = nullable != 0;
  }
  session_->LeaveCall(false);

  // A LONG column is fetched one row at a time.
  for (Integer i = 0; i < fields_.Count(); ++i)
    if (IsLong(static_cast<TFieldData*>(fields_.Items(i))->DBType)) rows_per_fetch_ = 1;
  // Buffer types and sizes; the session may ask the server for its date
  // format or character width, so this runs outside the call lock.
  for (Integer i = 0; i < fields_.Count(); ++i) {
    auto* field = static_cast<TFieldData*>(fields_.Items(i));
    Integer type = Oracle::otString;
    Integer size = field->DataSize + 1;
    switch (field->DBType) {
      case kDbMlsLabel:
        size = 255;
        break;
      case kDbDate:
        if (string_fields_only_) {
          size = session_->DateFormatLength() + 1;
        } else {
          type = Oracle::otDate;
          size = 7;
        }
        break;
      case kDbNumber:
        session_->MapNumber(field->Precision, field->Scale, size, type, string_fields_only_);
        break;
      case kDbRowid:
      case kDbUrowid:
        size = field->DataSize < 19 ? 19 : field->DataSize + 1;
        break;
      case kDbRaw:
        size = 2 * field->DataSize + 1;
        break;
      case 187:
      case 188:
      case 232:
        size = 50 * session_->ActualBytesPerCharacter();
        break;
      case kDbLong:
      case kDbLongRaw:
        // The handle generation fetches LONG values in pieces; the older
        // one reads the first bytes with the row and the rest on demand.
        type = field->DBType;
        size = Oci8() ? 0 : kOci7LongDefine;
        break;
      case Oracle::otCursor:
        type = Oracle::otCursor;
        break;
      case Oracle::otCLOB:
      case Oracle::otBLOB:
      case Oracle::otBFile:
        type = field->DBType;
        size = 0;
        break;
      case Oracle::otObject:
      case Oracle::otReference:
        type = field->DBType;
        BufferObjectField(field, size);
        break;
      default:
        // The server gives the column's size in its own bytes; converted
        // to the client's character set each character may take more.
        size = CheckedAdd(CheckedMul(field->DataSize, session_->ActualBytesPerCharacter()), 1);
        break;
    }
    field->AllocateRows(ub2(type), size, rows_per_fetch_);
    if (Oracle::IsLobType(type)) PrepareLobColumn(field);
    if (type == Oracle::otCursor) AllocateCursorHandles(field);
  }
  described_ = true;
}

void TOracleQuery::DefineFields() {
  for (Integer i = 0; i < fields_.Count(); ++i) {
    auto* field = static_cast<TFieldData*>(fields_.Items(i));
    const ub2 type = field->DBType == kDbMlsLabel ? kDbMlsLabel : field->ExternalType;
    OCIDefine* define = nullptr;
    session_->EnterCall(false);
    if (!Oci8()) {
      if (!Succeeded(OracleCI::odefin(&cda_, sword(i + 1),
                                      field->Data.empty() ? nullptr : field->Data.data(),
                                      sword(field->Size), type, -1, field->Indicators.data(),
                                      nullptr, -1, -1, field->Lengths.data(), nullptr)))
        Fail(false);
      session_->LeaveCall(false);
      continue;
    }
    if (IsLong(field->ExternalType)) {
      if (!Succeeded(OracleCI::OCIDefineByPos(stmt_, &define, error_, ub4(i + 1), nullptr,
                                              INT32_MAX, type, field->Indicators.data(), nullptr,
                                              nullptr, kDynamicFetch)) ||
          !Succeeded(OracleCI::OCIDefineDynamic(define, error_, field, LongPieceCallback)))
        Fail(false);
      session_->LeaveCall(false);
      continue;
    }
    if (!Succeeded(OracleCI::OCIDefineByPos(stmt_, &define, error_, ub4(i + 1),
                                            field->Data.empty() ? nullptr : field->Data.data(),
                                            sb4(field->Size), type, field->Indicators.data(),
                                            field->Lengths.data(), nullptr, OCI_DEFAULT)))
      Fail(false);
    DefineObjectField(field, define);
    session_->LeaveCall(false);
  }
}
