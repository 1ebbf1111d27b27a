// oracle/standin/StandinModelSession.cpp
//
// The stand-in server model's connection calls: attaching to and detaching
// from the server, its version banner, beginning and ending sessions (with
// their credentials and privileges), commit, rollback and break, and the
// older generation's logon data area made from a service context and back.
#include <sqlite3.h>

#include "oracle/OciConstants.h"
#include "oracle/standin/StandinModel.h"

namespace Standin {
namespace {

constexpr ub4 kCredRdbms = 1;
constexpr ub4 kCredExt = 2;
constexpr ub4 kModeSysDba = 2;
constexpr ub4 kModeSysOper = 4;

}  // namespace

// --------------------------------------------------------- server, session

sword TModelServer::OCIServerAttach(OCIServer* srvhp, OCIError* errhp, const OraText* dblink,
                                    sb4 dblink_len, ub4) {
  std::lock_guard lock(mutex_);
  auto* server = Live<TServerHandle>(srvhp, kHtypeServer);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (!server || !error) return OCI_INVALID_HANDLE;
  server->dblink =
      dblink ? std::string(reinterpret_cast<const char*>(dblink), std::max<sb4>(dblink_len, 0))
             : std::string();
  server->attached = true;
  return OCI_SUCCESS;
}

sword TModelServer::OCIServerDetach(OCIServer* srvhp, OCIError* errhp, ub4) {
  std::lock_guard lock(mutex_);
  auto* server = Live<TServerHandle>(srvhp, kHtypeServer);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (!server || !error) return OCI_INVALID_HANDLE;
  if (!server->attached) return Fail(error, OraError(24324, "service handle not initialized"));
  server->attached = false;
  return OCI_SUCCESS;
}

sword TModelServer::OCIServerVersion(void* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz,
                                     ub1 hndltype) {
  std::lock_guard lock(mutex_);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  THandle* handle = Live<THandle>(hndlp, hndltype);
  if (!error || !handle) return OCI_INVALID_HANDLE;
  const TServerHandle* server = hndltype == kHtypeServer ? static_cast<TServerHandle*>(handle)
                                : hndltype == kHtypeSvcCtx
                                    ? static_cast<TSvcCtxHandle*>(handle)->server
                                    : nullptr;
  if (!server || !server->attached) return Fail(error, OraError(3114, "not connected to ORACLE"));
  CopyOut(banner_, bufp, bufsz);
  return OCI_SUCCESS;
}

sword TModelServer::OCISessionBegin(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt,
                                    ub4 mode) {
  std::lock_guard lock(mutex_);
  auto* svc = Live<TSvcCtxHandle>(svchp, kHtypeSvcCtx);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  auto* session = Live<TSessionHandle>(usrhp, kHtypeSession);
  if (!svc || !error || !session) return OCI_INVALID_HANDLE;
  if (!svc->server || !svc->server->attached)
    return Fail(error, OraError(24327, "need explicit attach before authenticating a user"));
  if (session->connection) return Fail(error, OraError(24309, "already connected to a server"));
  const auto denied = OraError(1017, "invalid username/password; logon denied");
  if (credt != kCredRdbms && credt != kCredExt) return Fail(error, denied);
  // External credentials name no user: the model has none to accept.
  const TDatabase::TLogon logon = credt == kCredExt
                                      ? TDatabase::TLogon::Denied
                                      : database_->Logon(session->username, session->password);
  if (logon == TDatabase::TLogon::Denied) return Fail(error, denied);
  // An administrative connection needs the privilege granted to the user;
  // Oracle refuses it otherwise, even with the right password.
  const char* privilege = (mode & kModeSysDba)    ? "SYSDBA"
                          : (mode & kModeSysOper) ? "SYSOPER"
                                                  : nullptr;
  if (privilege && !database_->HasSysPrivilege(session->username, privilege))
    return Fail(error, OraError(1031, "insufficient privileges"));
  session->user = UpperCase(session->username);
  session->connection = database_->Connect(session->user);
  svc->session = session;
  if (logon == TDatabase::TLogon::Expiring) {
    Fail(error, OraError(28002, "the password will expire within 7 days"));
    return OCI_SUCCESS_WITH_INFO;
  }
  error->code = 0;
  error->text.clear();
  return OCI_SUCCESS;
}

sword TModelServer::OCISessionEnd(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4) {
  std::lock_guard lock(mutex_);
  auto* svc = Live<TSvcCtxHandle>(svchp, kHtypeSvcCtx);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (!svc || !error) return OCI_INVALID_HANDLE;
  auto* session = usrhp ? Live<TSessionHandle>(usrhp, kHtypeSession) : svc->session;
  if (!session)
    return usrhp ? OCI_INVALID_HANDLE : Fail(error, OraError(3114, "not connected to ORACLE"));
  if (!session->connection) return Fail(error, OraError(3114, "not connected to ORACLE"));
  // A session that ends normally commits its work, as Oracle does.
  TOraError commit = session->connection->Commit();
  for (auto& handle : owned_)
    if (handle->type == kHtypeStmt) {
      auto* stmt = static_cast<TStmtHandle*>(handle.get());
      if (stmt->session == session && stmt->query) {
        sqlite3_finalize(stmt->query);
        stmt->query = nullptr;
        stmt->has_row = false;
      }
    }
  session->connection.reset();
  return commit ? Fail(error, commit) : OCI_SUCCESS;
}

sword TModelServer::EndTransaction(OCISvcCtx* svchp, OCIError* errhp, bool commit) {
  std::lock_guard lock(mutex_);
  auto* svc = Live<TSvcCtxHandle>(svchp, kHtypeSvcCtx);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (!svc || !error) return OCI_INVALID_HANDLE;
  if (!svc->session || !svc->session->connection)
    return Fail(error, OraError(3114, "not connected to ORACLE"));
  TConnection& connection = *svc->session->connection;
  if (TOraError e = commit ? connection.Commit() : connection.Rollback()) return Fail(error, e);
  return OCI_SUCCESS;
}

sword TModelServer::OCITransCommit(OCISvcCtx* svchp, OCIError* errhp, ub4) {
  return EndTransaction(svchp, errhp, true);
}

sword TModelServer::OCITransRollback(OCISvcCtx* svchp, OCIError* errhp, ub4) {
  return EndTransaction(svchp, errhp, false);
}

sword TModelServer::OCIBreak(void* hndlp, OCIError* errhp) {
  std::lock_guard lock(mutex_);
  if (!Live<TErrorHandle>(errhp, kHtypeError)) return OCI_INVALID_HANDLE;
  const auto* handle = static_cast<const THandle*>(hndlp);
  if (!handle || !live_.count(handle)) return OCI_INVALID_HANDLE;
  // Calls never run long here: there is nothing to interrupt.
  return OCI_SUCCESS;
}

// A logon data area derived from a service context shares the context's
// session; converting it back forgets the area and its cursors.

sword TModelServer::OCISvcCtxToLda(OCISvcCtx* svchp, OCIError* errhp, Lda_Def* ldap) {
  std::lock_guard lock(mutex_);
  auto* svc = Live<TSvcCtxHandle>(svchp, kHtypeSvcCtx);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (!svc || !error || !ldap) return OCI_INVALID_HANDLE;
  if (!svc->session || !svc->session->connection)
    return Fail(error, OraError(3114, "not connected to ORACLE"));
  std::memset(ldap, 0, sizeof *ldap);
  TLogon& entry = logons_[ldap];
  entry.owned.reset();
  entry.session = svc->session;
  entry.autocommit = false;
  return OCI_SUCCESS;
}

sword TModelServer::OCILdaToSvcCtx(OCISvcCtx** svchpp, OCIError* errhp, Lda_Def* ldap) {
  std::lock_guard lock(mutex_);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (!error || !svchpp) return OCI_INVALID_HANDLE;
  const auto found = logons_.find(ldap);
  if (found == logons_.end() || found->second.owned)
    return Fail(error, OraError(1012, "not logged on"));
  KeepClientState(ldap);
  for (auto cursor = cursors_.begin(); cursor != cursors_.end();)
    cursor = cursor->second.lda == ldap ? cursors_.erase(cursor) : std::next(cursor);
  logons_.erase(found);
  return OCI_SUCCESS;
}

}  // namespace Standin
