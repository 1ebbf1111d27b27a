// oracle/standin/StandinModel.cpp
//
// The stand-in server model's core: the server object, the handles it owns
// (allocation, freeing, descriptors, the error handle's message) and the
// attributes read and set on them. Server attach and sessions are in
// StandinModelSession.cpp, preparing and binding in
// StandinModelStatements.cpp, running and fetching in
// StandinModelExecution.cpp.
#include "oracle/standin/StandinModel.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "oracle/OciConstants.h"

namespace Standin {
namespace {

// Attributes.
constexpr ub4 kAttrTrans = 8;
constexpr ub4 kAttrRowsReturned = 42;

}  // namespace

std::size_t CopyOut(const std::string& text, OraText* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

TStmtHandle::~TStmtHandle() {
  if (query) sqlite3_finalize(query);
}

TModelServer::TModelServer() : database_(std::make_unique<TDatabase>()) {}

TModelServer::~TModelServer() {
  // Statements before the sessions whose connections they run on.
  for (auto& handle : owned_)
    if (handle->type == kHtypeStmt) FreeStatement(static_cast<TStmtHandle*>(handle.get()));
  owned_.clear();
}

void TModelServer::SetBanner(std::string banner) {
  std::lock_guard lock(mutex_);
  banner_ = std::move(banner);
}

sword TModelServer::Own(std::unique_ptr<THandle> handle, void** out, void** usrmempp) {
  Register(handle.get());
  *out = handle.get();
  owned_.push_back(std::move(handle));
  if (usrmempp) *usrmempp = nullptr;
  return OCI_SUCCESS;
}

sword TModelServer::Disown(THandle* handle) {
  Forget(handle);
  owned_.erase(std::find_if(owned_.begin(), owned_.end(),
                            [&](const auto& owned) { return owned.get() == handle; }));
  return OCI_SUCCESS;
}

void TModelServer::Register(THandle* handle) {
  live_.insert(handle);
}

void TModelServer::Forget(THandle* handle) {
  live_.erase(handle);
}

void TModelServer::FreeStatement(TStmtHandle* stmt) {
  for (auto& bind : stmt->binds) Forget(bind.get());
  for (auto& define : stmt->defines) Forget(define.get());
  for (auto& param : stmt->params) Forget(param.get());
  stmt->binds.clear();
  stmt->defines.clear();
  stmt->params.clear();
  if (stmt->query) sqlite3_finalize(stmt->query);
  stmt->query = nullptr;
  stmt->has_row = false;
}

sword TModelServer::Fail(TErrorHandle* error, const TOraError& ora) {
  if (error) {
    error->code = ora.code;
    error->text = ora.text;
    error->dml_row_offset = 0;
  }
  return OCI_ERROR;
}

TSqlContext TModelServer::Context(const std::string& user) const {
  TDatabase* database = database_.get();
  return {user, [database](const std::string& name) { return database->IsSchema(name); }};
}

// ------------------------------------------------------------------ handles

sword TModelServer::OCIEnvInit(OCIEnv** envp, ub4 mode, std::size_t, void** usrmempp) {
  std::lock_guard lock(mutex_);
  if (!envp) return OCI_INVALID_HANDLE;
  auto env = std::make_unique<TEnvHandle>();
  env->mode = mode;
  return Own(std::move(env), reinterpret_cast<void**>(envp), usrmempp);
}

sword TModelServer::OCIEnvCreate(OCIEnv** envp, ub4 mode, void*, OCIMallocFn, OCIReallocFn,
                                 OCIFreeFn, std::size_t xtramem_sz, void** usrmempp) {
  return OCIEnvInit(envp, mode, xtramem_sz, usrmempp);
}

sword TModelServer::OCIHandleAlloc(const void* parenth, void** hndlpp, ub4 type, std::size_t,
                                   void** usrmempp) {
  std::lock_guard lock(mutex_);
  auto* env = Live<TEnvHandle>(parenth, kHtypeEnv);
  if (!env || !hndlpp) return OCI_INVALID_HANDLE;
  if (Refused(type)) return OCI_ERROR;
  std::unique_ptr<THandle> handle;
  switch (type) {
    case kHtypeError:
      handle = std::make_unique<TErrorHandle>();
      break;
    case kHtypeSvcCtx: {
      auto svc = std::make_unique<TSvcCtxHandle>();
      svc->env = env;
      handle = std::move(svc);
      break;
    }
    case kHtypeStmt: {
      auto stmt = std::make_unique<TStmtHandle>();
      stmt->env = env;
      handle = std::move(stmt);
      break;
    }
    case kHtypeServer:
      handle = std::make_unique<TServerHandle>();
      break;
    case kHtypeSession:
      handle = std::make_unique<TSessionHandle>();
      break;
    case kHtypeDescribe:
      handle = std::make_unique<TDescribeHandle>();
      break;
    case kHtypeTrans:
      handle = std::make_unique<THandle>(type);
      break;
    default:
      return OCI_INVALID_HANDLE;
  }
  return Own(std::move(handle), hndlpp, usrmempp);
}

sword TModelServer::OCIHandleFree(void* hndlp, ub4 type) {
  std::lock_guard lock(mutex_);
  THandle* handle = Live<THandle>(hndlp, type);
  if (!handle || type == kHtypeBind || type == kHtypeDefine) return OCI_INVALID_HANDLE;
  if (type == kHtypeStmt) FreeStatement(static_cast<TStmtHandle*>(handle));
  // What a describe handed out goes with it.
  for (std::size_t i = owned_.size(); i-- > 0;)
    if (owned_[i]->owner == handle) Disown(owned_[i].get());
  if (type == kHtypeSession || type == kHtypeServer || type == kHtypeEnv) {
    // Whatever pointed at it forgets it.
    for (auto& other : owned_)
      if (other->type == kHtypeSvcCtx) {
        auto* svc = static_cast<TSvcCtxHandle*>(other.get());
        if (svc->session == handle) svc->session = nullptr;
        if (svc->server == handle) svc->server = nullptr;
        if (svc->env == handle) svc->env = nullptr;
      }
  }
  return Disown(handle);
}

sword TModelServer::OCIDescriptorAlloc(const void* parenth, void** descpp, ub4 type, std::size_t,
                                       void** usrmempp) {
  std::lock_guard lock(mutex_);
  if (!Live<TEnvHandle>(parenth, kHtypeEnv) || !descpp) return OCI_INVALID_HANDLE;
  if (Refused(type)) return OCI_ERROR;
  if (type == kDtypeLob || type == kDtypeFile)
    return Own(std::make_unique<TLobHandle>(type), descpp, usrmempp);
  if (type != kDtypeRowid) {
    SetLastError(3001, ("ORA-03001: no rule for: descriptor type " + std::to_string(type)).c_str());
    return OCI_ERROR;
  }
  return AllocateRowidDescriptor(descpp, usrmempp);
}

sword TModelServer::OCIDescriptorFree(void* descp, ub4 type) {
  std::lock_guard lock(mutex_);
  if (type == kDtypeRowid) return FreeRowidDescriptor(descp);
  THandle* handle = Live<THandle>(descp, type);
  if (!handle) return OCI_INVALID_HANDLE;
  if (type == kDtypeParam) return FreeColumnParam(static_cast<TParamHandle*>(handle));
  return Disown(handle);
}

sword TModelServer::FreeColumnParam(TParamHandle* param) {
  // A select-list column's parameter goes when it is freed, and the texts
  // it handed out with it; a describe's parameters go with their describe.
  if (param->kind != TParamHandle::TKind::Column || !param->owner ||
      param->owner->type != kHtypeStmt)
    return OCI_SUCCESS;
  auto* stmt = const_cast<TStmtHandle*>(static_cast<const TStmtHandle*>(param->owner));
  // Spoilt before it goes, so that a caller still reading the name reads
  // no name even where the memory stays mapped.
  std::fill(param->column.name.begin(), param->column.name.end(), '#');
  Forget(param);
  std::erase_if(stmt->params, [&](const auto& owned) { return owned.get() == param; });
  return OCI_SUCCESS;
}

sword TModelServer::OCIErrorGet(void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep,
                                OraText* bufp, ub4 bufsiz, ub4 type) {
  std::lock_guard lock(mutex_);
  if (type == kHtypeError) {
    auto* error = Live<TErrorHandle>(hndlp, kHtypeError);
    if (!error) return OCI_INVALID_HANDLE;
    if (recordno != 1 || error->code == 0) return OCI_NO_DATA;
    if (errcodep) *errcodep = error->code;
    CopyOut(error->text + "\n", bufp, bufsiz);
    return OCI_SUCCESS;
  }
  if (type == kHtypeEnv && Live<TEnvHandle>(hndlp, kHtypeEnv)) return OCI_NO_DATA;
  // Without a handle of ours: what a client says before it has one.
  return TNotConnectedServer::OCIErrorGet(hndlp, recordno, sqlstate, errcodep, bufp, bufsiz, type);
}

// --------------------------------------------------------------- attributes

sword TModelServer::OCIAttrSet(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size,
                               ub4 attrtype, OCIError* errhp) {
  std::lock_guard lock(mutex_);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  THandle* target = Live<THandle>(trgthndlp, trghndltyp);
  if (!error || !target) return OCI_INVALID_HANDLE;
  const auto illegal = [&] { return Fail(error, OraError(24315, "illegal attribute type")); };
  switch (trghndltyp) {
    case kHtypeSvcCtx: {
      auto* svc = static_cast<TSvcCtxHandle*>(target);
      if (attrtype == kAttrServer) {
        svc->server = Live<TServerHandle>(attributep, kHtypeServer);
        return svc->server ? OCI_SUCCESS : OCI_INVALID_HANDLE;
      }
      if (attrtype == kAttrSession) {
        svc->session = Live<TSessionHandle>(attributep, kHtypeSession);
        return svc->session ? OCI_SUCCESS : OCI_INVALID_HANDLE;
      }
      if (attrtype == kAttrTrans) return OCI_SUCCESS;
      return illegal();
    }
    case kHtypeSession: {
      auto* session = static_cast<TSessionHandle*>(target);
      const std::string value(static_cast<const char*>(attributep), attributep ? size : 0);
      if (attrtype == kAttrUsername)
        session->username = value;
      else if (attrtype == kAttrPassword)
        session->password = value;
      else
        return illegal();
      return OCI_SUCCESS;
    }
    case kHtypeStmt: {
      auto* stmt = static_cast<TStmtHandle*>(target);
      if (!attributep) return illegal();
      if (attrtype == kAttrPrefetchRows)
        std::memcpy(&stmt->prefetch_rows, attributep, sizeof(ub4));
      else if (attrtype == kAttrPrefetchMemory)
        std::memcpy(&stmt->prefetch_memory, attributep, sizeof(ub4));
      else
        return illegal();
      return OCI_SUCCESS;
    }
    default:
      return illegal();
  }
}

sword TModelServer::OCIAttrGet(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep,
                               ub4 attrtype, OCIError* errhp) {
  std::lock_guard lock(mutex_);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  THandle* target = Live<THandle>(trgthndlp, trghndltyp);
  if (!error || !target) return OCI_INVALID_HANDLE;
  if (!attributep) return Fail(error, OraError(24315, "illegal attribute type"));
  const auto put = [&](auto value) { return PutAttribute(attributep, sizep, value); };
  const auto put_text = [&](const std::string& text) {
    return PutTextAttribute(attributep, sizep, text);
  };
  switch (trghndltyp) {
    case kHtypeError:
      if (attrtype == kAttrDmlRowOffset)
        return put(static_cast<TErrorHandle*>(target)->dml_row_offset);
      break;
    case kHtypeSvcCtx: {
      auto* svc = static_cast<TSvcCtxHandle*>(target);
      if (attrtype == kAttrEnv) return put(static_cast<THandle*>(svc->env));
      if (attrtype == kAttrServer) return put(static_cast<THandle*>(svc->server));
      if (attrtype == kAttrSession) return put(static_cast<THandle*>(svc->session));
      break;
    }
    case kHtypeSession: {
      auto* session = static_cast<TSessionHandle*>(target);
      if (attrtype == kAttrUsername) return put_text(session->username);
      break;
    }
    case kHtypeStmt: {
      auto* stmt = static_cast<TStmtHandle*>(target);
      switch (attrtype) {
        case kAttrRowCount:
          return put(stmt->row_count);
        case kAttrSqlFnCode:
          return put(stmt->function_code);
        case kAttrStmtType:
          return put(stmt->stmt_type);
        case kAttrParamCount:
          return put(static_cast<ub4>(stmt->columns.size()));
        case kAttrParseErrorOffset80:
        case kAttrParseErrorOffset:
          return put(stmt->parse_error_offset);
        case kAttrPrefetchRows:
          return put(stmt->prefetch_rows);
        case kAttrPrefetchMemory:
          return put(stmt->prefetch_memory);
        case kAttrRowid:
          return ReadRowid(stmt, attributep, error);
        default:
          break;
      }
      break;
    }
    case kHtypeBind:
      if (attrtype == kAttrRowsReturned)
        return put(static_cast<TBindHandle*>(target)->rows_returned);
      break;
    case kHtypeDescribe:
      if (attrtype == kAttrParam && static_cast<TDescribeHandle*>(target)->param)
        return put(static_cast<TDescribeHandle*>(target)->param);
      break;
    case kDtypeParam: {
      auto* param = static_cast<TParamHandle*>(target);
      if (param->kind != TParamHandle::TKind::Column)
        return TypeParamAttribute(param, attributep, sizep, attrtype, error);
      const TColumnType& column = param->column;
      switch (attrtype) {
        case kAttrDataSize:
          return put(column.size);
        case kAttrDataType:
          return put(column.type);
        case kAttrName:
          return put_text(column.name);
        case kAttrPrecision:
          // Two bytes for a select-list column; an explicit describe's
          // attribute gives one.
          return put(static_cast<sb2>(column.precision));
        case kAttrScale:
          return put(column.scale);
        case kAttrIsNull:
          return put(static_cast<ub1>(column.nullable ? 1 : 0));
        default:
          // A column of an object or REF: its type, as an attribute's.
          if (!column.object_type.empty()) {
            TParamHandle* type = NewParam(param);
            type->kind = TParamHandle::TKind::Type;
            type->type = column.object_type;
            return TypeParamAttribute(type, attributep, sizep, attrtype, error);
          }
          break;
      }
      break;
    }
    default:
      break;
  }
  return Fail(error, OraError(24315, "illegal attribute type"));
}

}  // namespace Standin
