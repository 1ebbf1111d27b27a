// oracle/standin/StandinModelStatements.cpp
//
// The stand-in server model's statement calls before a run: preparing the
// text, binding by name and position (with dynamic and array binds),
// defining the select list's buffers and handing out column parameters.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "oracle/OciConstants.h"
#include "oracle/standin/StandinModel.h"

namespace Standin {
namespace {

constexpr ub4 kDataAtExec = 2;
constexpr ub4 kModeDynamicFetch = 2;

// A bind name as the caller writes it: ":name", "name" or ":\"Name\"".
std::string BindName(const OraText* text, sb4 length) {
  std::string name(reinterpret_cast<const char*>(text),
                   length < 0 ? std::strlen(reinterpret_cast<const char*>(text)) : length);
  if (!name.empty() && name[0] == ':') name.erase(0, 1);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    return name.substr(1, name.size() - 2);
  return UpperCase(name);
}

TBufferSpec Spec(void* value, sb4 size, ub2 dty, void* ind, ub2* len, ub2* rcode) {
  return {value,
          size,
          dty,
          static_cast<sb2*>(ind),
          len,
          rcode,
          static_cast<ub4>(std::max<sb4>(size, 0))};
}

void SetSkips(TBufferSpec& b, ub4 value, ub4 ind, ub4 len, ub4 rcode) {
  b.value_skip = value;
  b.ind_skip = ind;
  b.len_skip = len;
  b.rcode_skip = rcode;
}

}  // namespace

// ----------------------------------------------------------------- statements

sword TModelServer::OCIStmtPrepare(OCIStmt* stmtp, OCIError* errhp, const OraText* stmt_text,
                                   ub4 stmt_len, ub4, ub4) {
  std::lock_guard lock(mutex_);
  auto* stmt = Live<TStmtHandle>(stmtp, kHtypeStmt);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (!stmt || !error) return OCI_INVALID_HANDLE;
  FreeStatement(stmt);
  stmt->columns.clear();
  stmt->text.assign(reinterpret_cast<const char*>(stmt_text), stmt_text ? stmt_len : 0);
  const TTranslation sql = TranslateSql(stmt->text, Context(""));
  stmt->stmt_type = sql.stmt_type;
  stmt->function_code = 0;
  stmt->placeholders = sql.placeholders;
  stmt->row_count = 0;
  stmt->parse_error_offset = 0;
  return OCI_SUCCESS;
}

sword TModelServer::OCIBindByName(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp,
                                  const OraText* placeholder, sb4 placeh_len, void* valuep,
                                  sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep,
                                  ub4 maxarr_len, ub4* curelep, ub4 mode) {
  std::lock_guard lock(mutex_);
  auto* stmt = Live<TStmtHandle>(stmtp, kHtypeStmt);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (!stmt || !error || !bindp) return OCI_INVALID_HANDLE;
  if (!placeholder) return Fail(error, OraError(1036, "illegal variable name/number"));
  const std::string name = BindName(placeholder, placeh_len);
  if (std::find(stmt->placeholders.begin(), stmt->placeholders.end(), name) ==
      stmt->placeholders.end())
    return Fail(error, OraError(1036, "illegal variable name/number"));
  if (mode != OCI_DEFAULT && mode != kDataAtExec)
    return Fail(error, NoRule("bind of " + name + " in mode " + std::to_string(mode)));
  TBindHandle* bind = Attach(stmt, stmt->binds, &TBindHandle::name, name,
                             Spec(valuep, value_sz, dty, indp, alenp, rcodep));
  bind->max_elements = maxarr_len;
  bind->current_elements = curelep;
  bind->object = {};
  bind->dynamic = mode == kDataAtExec;
  bind->out_context = nullptr;
  bind->out_callback = nullptr;
  bind->rows_returned = 0;
  *bindp = reinterpret_cast<OCIBind*>(static_cast<THandle*>(bind));
  return OCI_SUCCESS;
}

sword TModelServer::OCIBindByPos(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp, ub4 position,
                                 void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* alenp,
                                 ub2* rcodep, ub4 maxarr_len, ub4* curelep, ub4 mode) {
  std::lock_guard lock(mutex_);
  auto* stmt = Live<TStmtHandle>(stmtp, kHtypeStmt);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (!stmt || !error) return OCI_INVALID_HANDLE;
  if (position == 0 || position > stmt->placeholders.size())
    return Fail(error, OraError(1036, "illegal variable name/number"));
  const std::string name = ":\"" + stmt->placeholders[position - 1] + "\"";
  return OCIBindByName(stmtp, bindp, errhp, reinterpret_cast<const OraText*>(name.c_str()),
                       static_cast<sb4>(name.size()), valuep, value_sz, dty, indp, alenp, rcodep,
                       maxarr_len, curelep, mode);
}

sword TModelServer::OCIBindDynamic(OCIBind* bindp, OCIError* errhp, void*, OCICallbackInBind,
                                   void* octxp, OCICallbackOutBind ocbfp) {
  std::lock_guard lock(mutex_);
  auto* bind = Live<TBindHandle>(bindp, kHtypeBind);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (!bind || !error) return OCI_INVALID_HANDLE;
  // Values going in at execution are not modelled; the in callback of a
  // returning bind is never called, as it has nothing to give.
  if (!bind->dynamic)
    return Fail(error, OraError(24344, "bind of " + bind->name + " is not for data at execution"));
  bind->out_context = octxp;
  bind->out_callback = ocbfp;
  return OCI_SUCCESS;
}

sword TModelServer::OCIBindArrayOfStruct(OCIBind* bindp, OCIError* errhp, ub4 pvskip, ub4 indskip,
                                         ub4 alskip, ub4 rcskip) {
  std::lock_guard lock(mutex_);
  auto* bind = Live<TBindHandle>(bindp, kHtypeBind);
  if (!bind || !Live<TErrorHandle>(errhp, kHtypeError)) return OCI_INVALID_HANDLE;
  SetSkips(bind->buffer, pvskip, indskip, alskip, rcskip);
  return OCI_SUCCESS;
}

sword TModelServer::OCIDefineByPos(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp, ub4 position,
                                   void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* rlenp,
                                   ub2* rcodep, ub4 mode) {
  std::lock_guard lock(mutex_);
  auto* stmt = Live<TStmtHandle>(stmtp, kHtypeStmt);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (!stmt || !error || !defnp) return OCI_INVALID_HANDLE;
  if (position == 0) return Fail(error, OraError(1007, "variable not in select list"));
  if (mode != OCI_DEFAULT && mode != kModeDynamicFetch)
    return Fail(error, NoRule("define of position " + std::to_string(position) + " in mode " +
                              std::to_string(mode)));
  TDefineHandle* define = Attach(stmt, stmt->defines, &TDefineHandle::position, position,
                                 Spec(valuep, value_sz, dty, indp, rlenp, rcodep));
  define->dynamic = mode == kModeDynamicFetch;
  define->callback = nullptr;
  define->object = {};
  *defnp = reinterpret_cast<OCIDefine*>(static_cast<THandle*>(define));
  return OCI_SUCCESS;
}

sword TModelServer::OCIDefineArrayOfStruct(OCIDefine* defnp, OCIError* errhp, ub4 pvskip,
                                           ub4 indskip, ub4 rlskip, ub4 rcskip) {
  std::lock_guard lock(mutex_);
  auto* define = Live<TDefineHandle>(defnp, kHtypeDefine);
  if (!define || !Live<TErrorHandle>(errhp, kHtypeError)) return OCI_INVALID_HANDLE;
  SetSkips(define->buffer, pvskip, indskip, rlskip, rcskip);
  return OCI_SUCCESS;
}

sword TModelServer::OCIParamGet(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp,
                                ub4 pos) {
  std::lock_guard lock(mutex_);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (htype == kDtypeParam) {
    auto* list = Live<TParamHandle>(hndlp, kDtypeParam);
    if (!list || !error || !parmdpp) return OCI_INVALID_HANDLE;
    return AttributeParam(list, error, parmdpp, pos);
  }
  auto* stmt = Live<TStmtHandle>(hndlp, htype == kHtypeStmt ? kHtypeStmt : ~0u);
  if (!stmt || !error || !parmdpp) return OCI_INVALID_HANDLE;
  if (pos == 0 || pos > stmt->columns.size())
    return Fail(error, OraError(24334, "no descriptor for this position"));
  stmt->params.push_back(std::make_unique<TParamHandle>());
  stmt->params.back()->column = stmt->columns[pos - 1];
  stmt->params.back()->owner = stmt;
  Register(stmt->params.back().get());
  *parmdpp = static_cast<THandle*>(stmt->params.back().get());
  return OCI_SUCCESS;
}

}  // namespace Standin
