// oracle/OracleQuery.cpp
//
// TOracleQuery's component side: construction and destruction, its SQL,
// session and variables list as properties, the statement handle and
// cursor it keeps (open, close, free, cursor variables), substitution
// variables, and declaring, setting and reading bind variables.
// Parsing and describing are in OracleQueryStatement.cpp, running and
// fetching in OracleQueryRun.cpp, reading fields in OracleQueryFields.cpp.
#include "oracle/OracleQuery.h"

#include "oracle/OciConstants.h"
#include "oracle/OciHandle.h"
#include "oracle/OracleQueryThread.h"
#include "oracle/OracleText.h"
#include "platform/rtl/Checked.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StringUtils.h"

namespace {

String NormalName(const String& name) {
  const String upper = AnsiUpperCase(name);
  return !upper.empty() && upper[0] == ':' ? upper : ":" + upper;
}

}  // namespace

TOracleQuery::TOracleQuery(TComponent* owner)
    : TComponent(owner),
      sql_(std::make_unique<TStringList>()),
      variables_(std::make_unique<TVariables>(this)),
      fields_(TCollectionItemClass::Of<TFieldData>()) {
  variables_->SessionOf = [this] { return session_; };
}

TOracleQuery::~TOracleQuery() {
  // The thread uses everything below: it goes first.
  thread_.reset();
  if (object_id_) Oracle::ReleaseOracleObject(object_id_);
  try {
    SetSession(nullptr);
  } catch (...) {
    // A failing close at destruction leaves nothing the caller could mend.
  }
  fields_.Clear();
}

void TOracleQuery::SetSQL(const TStrings* value) {
  sql_->BeginUpdate();
  TScopeExit end_update([&] { sql_->EndUpdate(); });
  sql_->Assign(value);
}

void TOracleQuery::SetSession(TOracleSession* value) {
  if (value == session_) return;
  Close();
  if (session_) session_->RemoveDependent(sdQuery, this);
  session_ = value;
  if (session_) session_->AddDependent(sdQuery, this);
  TextChanged();
}

void TOracleQuery::SessionDestroyed() {
  // The session's environment went with it, and every handle made in it:
  // there is nothing left to free.
  if (error_id_) Oracle::ReleaseOracleObject(error_id_);
  error_id_ = 0;
  error_ = error2_ = nullptr;
  stmt_ = nullptr;
  rowid_ = nullptr;
  cursor_open_ = false;
  described_ = false;
  TextChanged();
  fields_.Clear();
  session_ = nullptr;
}

void TOracleQuery::SetVariables(const TVariables* value) {
  variables_->Assign(value);
  TextChanged();
}

void TOracleQuery::SetStringFieldsOnly(bool value) {
  if (value == string_fields_only_) return;
  string_fields_only_ = value;
  TextChanged();
}

// ---------------------------------------------------------------------------
// The cursor

void TOracleQuery::NeedSession() const {
  if (!session_) throw Exception("Session undefined");
  if (!session_->Connected()) throw Exception("Not logged on");
}

void TOracleQuery::OpenCursor() {
  if (cursor_open_) return;
  NeedSession();
  if (!Oci8()) {
    session_->EnterCall(false);
    if (!Succeeded(OracleCI::oopen(&cda_, session_->Lda(), nullptr, -1, -1, nullptr, -1)))
      Fail(false);
    session_->LeaveCall(false);
    cursor_open_ = true;
    return;
  }
  OCIEnv* env = session_->EnvHandle();
  TOciHandle error(env, kHtypeError), error2(env, kHtypeError);
  TOciHandle rowid = TOciHandle::Descriptor(env, kDtypeRowid);
  if (!error || !error2 || !rowid)
    throw Exception("The client could not allocate the query's handles");
  error_ = error.Release<OCIError>();
  error2_ = error2.Release<OCIError>();
  rowid_ = rowid.Release<void>();
  error_id_ = Oracle::RegisterOracleObject(error_);
  cursor_open_ = true;
}

void TOracleQuery::FreeStatement() {
  if (stmt_) OracleCI::OCIHandleFree(stmt_, kHtypeStmt);
  stmt_ = nullptr;
  // The binds went with the statement.
  for (Integer i = 0; i < variables_->Count(); ++i) variables_->Items(i)->BindHandle = nullptr;
}

void TOracleQuery::Close() {
  if (!session_ || !session_->Connected() || !cursor_open_) return;
  cursor_open_ = false;
  TextChanged();
  described_ = false;
  fields_.Clear();
  if (!Oci8()) {
    OracleCI::oclose(&cda_);
    cda_ = Cda_Def{};
    stepped_rows_ = -1;
    return;
  }
  FreeStatement();
  if (error_id_) Oracle::ReleaseOracleObject(error_id_);
  error_id_ = 0;
  if (rowid_) OracleCI::OCIDescriptorFree(rowid_, kDtypeRowid);
  if (error2_) OracleCI::OCIHandleFree(error2_, kHtypeError);
  if (error_) OracleCI::OCIHandleFree(error_, kHtypeError);
  error_ = error2_ = nullptr;
  rowid_ = nullptr;
}

void TOracleQuery::Clear() {
  ClearVariables();
  sql_->Clear();
  TextChanged();
  described_ = false;
  cursor_variable_ = false;
}

Integer TOracleQuery::ObjectId() {
  if (!object_id_) object_id_ = Oracle::RegisterOracleObject(static_cast<TObject*>(this));
  return object_id_;
}

void TOracleQuery::SetComplexVariable(const String& Name, TObject* Object) {
  TVariableData* variable = variables_->Items(VariableAt(Name, "Unknown variable: "));
  const String& name = variable->Name();
  if (!variable->IsComplex()) throw Exception(name + " is not a complex variable");
  Integer id = 0;
  if (Object) {
    switch (variable->ExternalType()) {
      case Oracle::otCursor:
        if (auto* query = dynamic_cast<TOracleQuery*>(Object)) id = query->ObjectId();
        if (!id) throw Exception("Assign TOracleQuery instance to variable " + name);
        break;
      case Oracle::otObject:
      case Oracle::otReference:
        id = ComplexObjectId(variable, Object);
        break;
      default:
        id = LobVariableId(variable, Object);
        break;
    }
  }
  variable->SetValue(0, id ? Variant(id) : Variant(), session_);
}

void* TOracleQuery::OpenAsCursorVariable(TOracleSession* owner, OCIStmt* handle) {
  // Until the query holds it, an opened cursor handed over is freed on
  // every way out.
  TScopeExit free_handle([&handle] {
    if (handle) OracleCI::OCIHandleFree(handle, kHtypeStmt);
  });
  Close();
  Clear();
  if (session_ != owner) SetSession(owner);
  cursor_variable_ = true;
  // The client binds only an opened data area, and fills it when the block
  // opens the cursor.
  OpenCursor();
  if (!Oci8()) return &cda_;
  FreeStatement();
  stmt_ = handle ? std::exchange(handle, nullptr) : NewStatementHandle();
  return &stmt_;
}

OCIStmt* TOracleQuery::NewStatementHandle() {
  OCIStmt* stmt = nullptr;
  session_->EnterCall(false);
  if (!Succeeded(OracleCI::OCIHandleAlloc(session_->EnvHandle(), reinterpret_cast<void**>(&stmt),
                                          kHtypeStmt, 0, nullptr)))
    Fail(false);
  session_->LeaveCall(false);
  return stmt;
}

String TOracleQuery::SQLWithSubstitutions() const {
  return WithSubstitutions(sql_->Text());
}

String TOracleQuery::WithSubstitutions(String text) const {
  bool any = false;
  for (Integer i = 0; i < variables_->Count() && !any; ++i)
    any = variables_->Items(i)->ExternalType() == Oracle::otSubst;
  if (!any) return text;
  const auto names = Oracle::FindVariables(text, true);
  // From the last occurrence back, so that earlier positions stay valid.
  for (Integer i = names->Count() - 1; i >= 0; --i) {
    const String name = names->Strings(i);
    const Integer index = variables_->IndexOf(":" + name);
    if (index < 0) continue;
    const TVariableData* variable = variables_->Items(index);
    if (variable->ExternalType() != Oracle::otSubst) continue;
    const Variant value = variable->Value(session_);
    const String replacement = value.IsNull() || value.IsEmpty() ? String() : VarToStr(value);
    const std::size_t at = std::size_t(Oracle::VariablePosition(*names, i) - 1);
    text.replace(at, name.size() + 1, replacement);
  }
  return text;
}

// ---------------------------------------------------------------------------
// Variables

Integer TOracleQuery::VariableAt(const String& Name, const char* unknown) const {
  const Integer index = variables_->IndexOf(NormalName(Name));
  if (index < 0) throw Exception(unknown + Name + (unknown[0] == 'V' ? " not declared" : ""));
  return index;
}

void TOracleQuery::DeclareVariable(const String& Name, Integer Type) {
  if (Name.empty()) throw Exception("You cannot declare a variable with an empty name");
  variables_->DeclareVariable(NormalName(Name), Type);
  VariablesChanged();
}

void TOracleQuery::DeclarePLSQLTable(const String& Name, Integer TableSize, Integer StringSize) {
  VariableAt(Name, "Variable ");  // an unknown one is named as given
  variables_->DeclarePLSQLTable(NormalName(Name), TableSize, StringSize);
}

void TOracleQuery::DeleteVariable(const String& Name) {
  variables_->Delete(VariableAt(Name, "Variable "));
  VariablesChanged();
}

void TOracleQuery::ClearVariables() {
  variables_->Clear();
  VariablesChanged();
}

void TOracleQuery::VariablesChanged() {
  TextChanged();
  // An ODBC source keeps its binds with the cursor: other variables need a
  // cursor of their own.
  if (session_ && session_->IsODBC()) Close();
}

String TOracleQuery::VariableName(Integer Index) const {
  if (Index < 0 || Index >= VariableCount())
    throw Exception("Variable " + IntToStr(Index) + " does not exist");
  return variables_->Items(Index)->Name();
}

Integer TOracleQuery::VariableType(Integer Index) const {
  VariableName(Index);
  return variables_->Items(Index)->ExternalType();
}

Integer TOracleQuery::VariableIndex(const String& Name) const {
  return variables_->IndexOf(NormalName(Name));
}

void TOracleQuery::SetVariable(const String& Name, const Variant& Value) {
  SetVariable(VariableAt(Name, "Variable "), Value);
}

void TOracleQuery::SetVariable(Integer Index, const Variant& Value) {
  VariableName(Index);
  TVariableData* variable = variables_->Items(Index);
  const String& name = variable->Name();
  if (VarIsArray(Value) && variable->ExternalType() != Oracle::otLongRaw) {
    if (variable->IsComplex())
      throw Exception(name + " is a complex variable and cannot be an array");
    if (variable->ExternalType() == Oracle::otSubst)
      throw Exception(name + " is a substitution variable and cannot be an array");
    const Integer low = VarArrayLowBound(Value, 1);
    const Integer count = VarArrayHighBound(Value, 1) - low + 1;
    if (variable->IsPLSQLTable()) {
      if (count > variable->ElementCount())
        throw Exception("Array is larger than PL/SQL Table (" + IntToStr(count) + " > " +
                        IntToStr(variable->ElementCount()) + ")");
      variable->SetCurrentElements(count);
    } else {
      variable->SetArraySize(count, 0, session_);
    }
    variable->SetArrayOffset(low);
    for (Integer i = 0; i < count; ++i)
      variable->SetValue(i, VarArrayGet(Value, {low + i}), session_);
    return;
  }
  if (variable->IsPLSQLTable()) {
    if (!Value.IsEmpty() && !Value.IsNull())
      throw Exception(name + " is a PL/SQL Table, assign a variant array to it");
    variable->SetCurrentElements(0);
    return;
  }
  if (variable->ElementCount() != 1) variable->SetArraySize(1, 0, session_);
  variable->SetArrayOffset(0);
  variable->SetValue(0, Value, session_);
}

Variant TOracleQuery::GetVariable(const String& Name) const {
  return GetVariable(VariableAt(Name, "Unknown variable: "));
}

Variant TOracleQuery::GetVariable(Integer Index) const {
  VariableName(Index);
  const TVariableData* variable = variables_->Items(Index);
  const auto null = [this] {
    return session_ && session_->NullValue() == nvNull ? Null() : Unassigned();
  };
  if ((variable->ElementCount() > 1 || variable->IsPLSQLTable()) && !variable->IsComplex()) {
    const Integer count =
        variable->IsPLSQLTable() ? variable->CurrentElements() : variable->ElementCount();
    if (count == 0) return null();
    // The array keeps the bounds it was set with.
    const Integer low = variable->ArrayOffset();
    Variant values = VarArrayCreate({low, CheckedAdd(low, count - 1)}, varVariant);
    for (Integer i = 0; i < count; ++i) {
      const Variant value = variable->ElementValue(i, session_);
      VarArrayPut(values, value.IsNull() ? null() : value, {low + i});
    }
    return values;
  }
  const Variant value = variable->Value(session_);
  return value.IsNull() ? null() : value;
}
