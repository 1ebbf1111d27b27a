// oracle/standin/StandinModelExecution.cpp
//
// The stand-in server model's runs: binding a row into SQLite, starting a
// query and fetching into the defined buffers (with the server's
// conversion errors), the rules' answers, out binds, PL/SQL evaluation, the
// statement log, refused handles, OCIStmtExecute and OCIStmtFetch, and the
// fixture scripts the tests load.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <regex>

#include "oracle/OciConstants.h"
#include "oracle/standin/StandinModel.h"

namespace Standin {
namespace {

std::string MessageOf(sb4 code) {
  switch (code) {
    case 1405:
      return "fetched column value is NULL";
    case 1406:
      return "fetched column value was truncated";
    case 1455:
      return "converting column overflows integer datatype";
    case 1722:
      return "invalid number";
    case 1858:
      return "a non-numeric character was found where a numeric was expected";
    case 3115:
      return "unsupported network datatype or representation";
    default:
      return "error " + std::to_string(code);
  }
}

TOraError ConversionError(sb4 code) {
  return OraError(code, MessageOf(code));
}

// An expression column has no catalogue row: its type follows from the
// function that makes it or from the value of the first row.
TColumnType ExpressionType(sqlite3_stmt* query, int column, bool has_row) {
  TColumnType type;
  const std::string name = UpperCase(sqlite3_column_name(query, column));
  static const std::regex number_function(
      R"(^(COUNT|SUM|AVG|STANDIN_NEXTVAL|STANDIN_CURRVAL)\b.*)");
  static const std::regex date_text(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)");
  const int storage = has_row ? sqlite3_column_type(query, column) : SQLITE_NULL;
  if (name.rfind("STANDIN_ROWID(", 0) == 0) {
    type.type = kSqltRid;
    type.size = 10;
    type.name = "ROWID";
  } else if (std::regex_match(name, number_function) || storage == SQLITE_INTEGER ||
             storage == SQLITE_FLOAT) {
    // A number the server computes has no declared precision: it describes
    // as an unconstrained NUMBER does.
    type.type = kSqltNum;
    type.size = 22;
    type.precision = 0;
    type.scale = -127;
  } else if (name.find("STANDIN_SYSDATE") != std::string::npos ||
             (storage == SQLITE_TEXT &&
              std::regex_match(reinterpret_cast<const char*>(sqlite3_column_text(query, column)),
                               date_text))) {
    type.type = kSqltDat;
    type.size = 7;
  } else {
    type.type = kSqltChr;
    type.size = 4000;
  }
  return type;
}
}  // namespace

TValue ColumnValue(sqlite3_stmt* query, int column) {
  switch (sqlite3_column_type(query, column)) {
    case SQLITE_INTEGER:
      return TValue::Int(sqlite3_column_int64(query, column));
    case SQLITE_FLOAT:
      return TValue::Real(sqlite3_column_double(query, column));
    case SQLITE_TEXT:
      return TValue::Text(reinterpret_cast<const char*>(sqlite3_column_text(query, column)));
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(query, column));
      return TValue::Blob(std::string(bytes, sqlite3_column_bytes(query, column)));
    }
    default:
      return {};
  }
}

void BindValue(sqlite3_stmt* query, int index, const TValue& value) {
  switch (value.kind) {
    case TValue::TKind::Null:
      sqlite3_bind_null(query, index);
      break;
    case TValue::TKind::Integer:
      sqlite3_bind_int64(query, index, value.integer);
      break;
    case TValue::TKind::Real:
      sqlite3_bind_double(query, index, value.real);
      break;
    case TValue::TKind::Text:
      sqlite3_bind_text(query, index, value.bytes.data(), static_cast<int>(value.bytes.size()),
                        SQLITE_TRANSIENT);
      break;
    case TValue::TKind::Blob:
      sqlite3_bind_blob(query, index, value.bytes.data(), static_cast<int>(value.bytes.size()),
                        SQLITE_TRANSIENT);
      break;
  }
}

// ------------------------------------------------------------------ execution

TOraError TModelServer::BindRow(TStmtHandle* stmt, sqlite3_stmt* query, const TTranslation& sql,
                                ub4 row) {
  sqlite3_reset(query);
  sqlite3_clear_bindings(query);
  for (const std::string& name : sql.placeholders) {
    const TBindHandle* bind = stmt->Bind(name);
    if (!bind) return OraError(1008, "not all variables bound");
    const int index = sqlite3_bind_parameter_index(query, (":" + name).c_str());
    if (index == 0) continue;
    const TBufferSpec& b = bind->buffer;
    TValue value;
    const sb2* ind = b.IndAt(row);
    if (bind->object.on) {
      if (TOraError e = ReferenceValue(*bind, row, value)) return e;
    } else if ((!ind || *ind != -1) && IsLobType(b.dty)) {
      // A locator bound as a value gives the value it reads.
      void* locator = nullptr;
      if (b.value) std::memcpy(&locator, b.ValueAt(row), sizeof locator);
      TLobHandle* lob = LiveLob(locator);
      if (!lob) return OraError(22275, "invalid LOB locator specified");
      if (lob->initialised && lob->lob_type == kSqltBfile) {
        value = TValue::Text(BfileValue(lob->directory, lob->file));
      } else if (lob->initialised) {
        std::string bytes;
        TConnection* connection = stmt->session ? stmt->session->connection.get() : nullptr;
        if (!connection) return OraError(3114, "not connected to ORACLE");
        if (TOraError e = ReadLob(lob, *connection, bytes)) return e;
        value = TValue::Blob(bytes);
      }
    } else if (!ind || *ind != -1) {
      if (!b.value) return OraError(1008, "not all variables bound");
      if (const sb4 code = ReadExternal(b.ValueAt(row), b.size, b.dty, b.LenAt(row), value))
        return ConversionError(code);
    }
    BindValue(query, index, value);
  }
  return {};
}

TOraError TModelServer::StartQuery(TStmtHandle* stmt, TConnection& connection,
                                   const TTranslation& sql, bool describe_only) {
  if (stmt->query) sqlite3_finalize(stmt->query);
  stmt->query = nullptr;
  stmt->has_row = false;
  stmt->columns.clear();
  sqlite3_stmt* query = nullptr;
  if (sqlite3_prepare_v2(connection.Handle(), sql.sql.c_str(), -1, &query, nullptr) != SQLITE_OK) {
    TOraError error = connection.LastError(sql.sql);
    if (error.code == 3001) error = NoRule(stmt->text);
    error.offset = static_cast<ub2>(sql.OriginalOffset(error.offset));
    return error;
  }
  if (TOraError e = BindRow(stmt, query, sql, 0)) {
    if (!describe_only || e.code != 1008) {
      sqlite3_finalize(query);
      return e;
    }
  }
  bool has_row = false;
  if (!describe_only || sqlite3_stmt_readonly(query)) {
    const int rc = sqlite3_step(query);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      TOraError error = connection.LastError(sql.sql);
      sqlite3_finalize(query);
      return error;
    }
    has_row = rc == SQLITE_ROW;
  }
  for (int i = 0; i < sqlite3_column_count(query); ++i) {
    const char* table = sqlite3_column_table_name(query, i);
    const char* origin = sqlite3_column_origin_name(query, i);
    std::optional<TColumnType> type;
    if (table && origin) type = connection.ColumnType(table, origin);
    TColumnType column = type ? *type : ExpressionType(query, i, has_row);
    std::string name = sqlite3_column_name(query, i);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    if (column.name.empty()) column.name = UpperCase(name);
    stmt->columns.push_back(column);
  }
  for (const auto& [position, column] : stmt->object_columns)
    if (position < stmt->columns.size()) stmt->columns[position] = column;
  if (describe_only) {
    sqlite3_finalize(query);
    return {};
  }
  stmt->query = query;
  stmt->has_row = has_row;
  return {};
}

TOraError TModelServer::Fetch(TStmtHandle* stmt, ub4 nrows, ub4& fetched, bool& truncated) {
  fetched = 0;
  stmt->truncated = false;
  if (!stmt->query && !stmt->answered) return OraError(1002, "fetch out of sequence");
  for (const auto& define : stmt->defines)
    if (define->position > stmt->columns.size())
      return OraError(1007, "variable not in select list");
  for (ub4 row = 0; row < nrows && stmt->has_row; ++row) {
    for (const auto& define : stmt->defines) {
      const TBufferSpec& b = define->buffer;
      const int column = static_cast<int>(define->position - 1);
      const TValue value = !stmt->answered ? ColumnValue(stmt->query, column)
                           : std::size_t(column) < stmt->rule_rows[stmt->rule_next].size()
                               ? stmt->rule_rows[stmt->rule_next][column]
                               : TValue{};
      if (define->dynamic) {
        if (TOraError e = DeliverPieces(define.get(), row, value)) return e;
        continue;
      }
      if (define->object.on || !stmt->columns[define->position - 1].object_type.empty()) {
        if (TOraError e = FetchObject(stmt, *define, row, value)) return e;
        continue;
      }
      if (IsLobType(b.dty) || IsLobType(stmt->columns[define->position - 1].type)) {
        if (b.dty != stmt->columns[define->position - 1].type)
          return OraError(932, "inconsistent datatypes");
        void* locator = nullptr;
        if (b.value) std::memcpy(&locator, b.ValueAt(row), sizeof locator);
        TLobHandle* lob = LiveLob(locator);
        if (!lob || (lob->type == kDtypeFile) != (b.dty == kSqltBfile))
          return OraError(22275, "invalid LOB locator specified");
        if (TOraError e = SetFetchedLob(lob, b.dty, value)) return e;
        if (!value.IsNull()) LockedRowLob(stmt, column, lob);
        if (value.IsNull() && !b.ind) return OraError(1405, MessageOf(1405));
        if (b.ind) *b.IndAt(row) = value.IsNull() ? -1 : 0;
        if (b.len) *b.LenAt(row) = 0;
        if (b.rcode) *b.RcodeAt(row) = value.IsNull() ? 1405 : 0;
        continue;
      }
      if (b.dty == kSqltRset || stmt->columns[define->position - 1].type == kSqltRset) {
        if (b.dty != stmt->columns[define->position - 1].type)
          return OraError(932, "inconsistent datatypes");
        if (TOraError e = FetchCursor(stmt, b, row, value)) return e;
        continue;
      }
      if (value.IsNull()) {
        if (!b.ind) return OraError(1405, MessageOf(1405));
        *b.IndAt(row) = -1;
        if (b.len) *b.LenAt(row) = 0;
        if (b.rcode) *b.RcodeAt(row) = 1405;
        continue;
      }
      ub2 length = 0;
      std::size_t full = 0;
      const sb4 code = WriteExternal(value, stmt->columns[define->position - 1], b.ValueAt(row),
                                     b.size, b.dty, &length, &full);
      if (code == 1406) {
        if (!b.ind) return OraError(1406, MessageOf(1406));
        truncated = true;
        stmt->truncated = true;
        *b.IndAt(row) = full > 32767 ? -2 : static_cast<sb2>(full);
      } else if (code) {
        return ConversionError(code);
      } else if (b.ind) {
        *b.IndAt(row) = 0;
      }
      if (b.len) *b.LenAt(row) = length;
      if (b.rcode) *b.RcodeAt(row) = static_cast<ub2>(code);
    }
    stmt->fetched_row.clear();
    for (std::size_t i = 0; i < stmt->columns.size(); ++i)
      stmt->fetched_row.push_back(!stmt->answered ? ColumnValue(stmt->query, static_cast<int>(i))
                                  : i < stmt->rule_rows[stmt->rule_next].size()
                                      ? stmt->rule_rows[stmt->rule_next][i]
                                      : TValue{});
    ++fetched;
    if (stmt->row_count < stmt->selected_rowids.size()) {
      stmt->last_rowid = stmt->selected_rowids[stmt->row_count];
      stmt->last_rowid_table = stmt->selected_table;
    }
    ++stmt->row_count;
    if (stmt->answered) {
      stmt->has_row = ++stmt->rule_next < stmt->rule_rows.size();
      continue;
    }
    const int rc = sqlite3_step(stmt->query);
    stmt->has_row = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      if (stmt->session && stmt->session->connection)
        return stmt->session->connection->LastError(stmt->text);
      return NoRule(stmt->text + " (" + sqlite3_errmsg(sqlite3_db_handle(stmt->query)) + ")");
    }
  }
  // The cursor ends once a fetch has come back short: a fetch that took
  // exactly the last rows leaves it open, so that the next one reports no
  // data rather than a fetch out of sequence.
  if (!stmt->has_row && fetched < nrows) {
    if (stmt->query) sqlite3_finalize(stmt->query);
    stmt->query = nullptr;
    stmt->answered = false;
    stmt->rule_rows.clear();
  }
  return {};
}

TOraError TModelServer::Answer(TStmtHandle* stmt, const TRuleAnswer& answer, ub4 iters, ub4 mode,
                               bool& fewer_rows) {
  if (answer.error) return answer.error;
  stmt->row_count = answer.rows_processed;
  for (const auto& [name, value] : answer.out_binds)
    if (TOraError e = WriteOutBind(stmt, name, value)) return e;
  for (const auto& [name, values] : answer.out_tables)
    if (TOraError e = WriteOutTable(stmt, name, values)) return e;
  for (const auto& [name, query] : answer.out_cursors)
    if (TOraError e = WriteOutCursor(stmt, name, query)) return e;
  if (answer.columns.empty()) return {};
  stmt->columns = answer.columns;
  if (stmt->query) sqlite3_finalize(stmt->query);
  stmt->query = nullptr;
  if (mode & kModeDescribeOnly) return {};
  stmt->answered = true;
  stmt->rule_rows = answer.rows;
  stmt->rule_next = 0;
  stmt->has_row = !answer.rows.empty();
  if (iters == 0) return {};
  ub4 fetched = 0;
  bool truncated = false;
  if (TOraError e = Fetch(stmt, iters, fetched, truncated)) return e;
  fewer_rows = fetched < iters;
  return {};
}

TOraError TModelServer::WriteOutBind(TStmtHandle* stmt, const std::string& name,
                                     const TValue& value) {
  const TBindHandle* bind = stmt->Bind(name);
  if (!bind) return OraError(1008, "not all variables bound");
  return WriteElement(bind->buffer, 0, value);
}

TOraError WriteElement(const TBufferSpec& b, ub4 row, const TValue& value) {
  if (value.IsNull()) {
    if (!b.ind) return OraError(1405, MessageOf(1405));
    *b.IndAt(row) = -1;
    if (b.len) *b.LenAt(row) = 0;
    return {};
  }
  ub2 length = 0;
  std::size_t full = 0;
  const sb4 code =
      WriteExternal(value, TColumnType{}, b.ValueAt(row), b.size, b.dty, &length, &full);
  if (code) return ConversionError(code);
  if (b.ind) *b.IndAt(row) = 0;
  if (b.len) *b.LenAt(row) = length;
  if (b.rcode) *b.RcodeAt(row) = 0;
  return {};
}

TOraError TModelServer::Evaluate(TStmtHandle* stmt, TConnection& connection,
                                 const std::string& oracle_sql, std::vector<TValue>& row,
                                 bool& found) {
  const TTranslation sql = TranslateSql(oracle_sql, Context(connection.User()));
  sqlite3_stmt* query = nullptr;
  if (sqlite3_prepare_v2(connection.Handle(), sql.sql.c_str(), -1, &query, nullptr) != SQLITE_OK) {
    TOraError error = connection.LastError(sql.sql);
    return error.code == 3001 ? NoRule(stmt->text) : error;
  }
  TOraError error = BindRow(stmt, query, sql, 0);
  row.clear();
  found = false;
  if (!error) {
    const int rc = sqlite3_step(query);
    if (rc == SQLITE_ROW) {
      found = true;
      for (int i = 0; i < sqlite3_column_count(query); ++i) row.push_back(ColumnValue(query, i));
    } else if (rc != SQLITE_DONE) {
      error = connection.LastError(sql.sql);
    }
  }
  sqlite3_finalize(query);
  return error;
}

std::string TModelServer::BindText(const TBindHandle& bind, ub4 row) const {
  const TBufferSpec& b = bind.buffer;
  TValue value;
  const sb2* ind = b.IndAt(row);
  if ((!ind || *ind != -1) && b.value &&
      ReadExternal(b.ValueAt(row), b.size, b.dty, b.LenAt(row), value) == 0 && !value.IsNull())
    return value.AsText();
  return "<null>";
}

void TModelServer::Record(const TStmtHandle* stmt, ub4 iters, ub4 rowoff, ub4 mode) {
  TLogEntry entry{stmt->text, {}, iters, rowoff, mode};
  for (const auto& bind : stmt->binds) {
    // A PL/SQL table shows every element it holds.
    std::string text = bind->IsTable() ? "" : BindText(*bind, rowoff);
    for (ub4 i = 0; bind->IsTable() && i < bind->Elements(); ++i)
      text += (i ? "|" : "") + BindText(*bind, i);
    entry.binds.emplace_back(bind->name, text);
  }
  log_.push_back(std::move(entry));
}

void TModelServer::AddRule(TRule rule) {
  std::lock_guard lock(mutex_);
  rules_.push_back(std::move(rule));
}

std::vector<TLogEntry> TModelServer::Log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void TModelServer::RefuseHandles(ub4 type, int count) {
  std::lock_guard lock(mutex_);
  refusals_[type] = count;
}

bool TModelServer::Refused(ub4 type) {
  auto it = refusals_.find(type);
  if (it == refusals_.end() || it->second <= 0) return false;
  --it->second;
  return true;
}

std::size_t TModelServer::LiveCount(ub4 type) const {
  std::lock_guard lock(mutex_);
  // ROWID descriptors are images of their own, kept apart.
  if (type == kDtypeRowid) return rowid_descriptors_.size();
  return static_cast<std::size_t>(std::count_if(
      live_.begin(), live_.end(), [type](const THandle* handle) { return handle->type == type; }));
}

TOraError TModelServer::Run(TStmtHandle* stmt, TConnection& connection, ub4 iters, ub4 rowoff,
                            ub4 mode, bool& fewer_rows) {
  const TTranslation sql = TranslateSql(RewriteObjects(stmt), Context(connection.User()));
  stmt->function_code = sql.function_code;
  stmt->row_count = 0;
  const bool describe_only = mode & kModeDescribeOnly;
  connection.Refresh();
  TRuleAnswer builtin;
  TOraError builtin_error;
  if (Builtin(stmt, connection, builtin, builtin_error))
    return builtin_error ? builtin_error : Answer(stmt, builtin, iters, mode, fewer_rows);
  switch (sql.kind) {
    case TStatementKind::Query: {
      stmt->last_rowid = 0;
      stmt->selected_rowids.clear();
      stmt->selected_table.clear();
      if (TOraError e = CheckSelectNames(connection, stmt->text)) return e;
      if (sql.for_update && !describe_only) {
        if (TOraError e = connection.Begin()) return e;
        if (TOraError e = LockSelected(stmt, connection, sql)) return e;
      }
      if (TOraError e = StartQuery(stmt, connection, sql, describe_only)) return e;
      if (describe_only || iters == 0) return {};
      ub4 fetched = 0;
      bool truncated = false;
      if (TOraError e = Fetch(stmt, iters, fetched, truncated)) return e;
      fewer_rows = fetched < iters;
      return {};
    }
    case TStatementKind::Dml: {
      if (describe_only) return {};
      // Both generations run rows rowoff .. iters - 1 of the bound arrays:
      // iters is where the run ends, not how many rows it takes.
      if (iters <= rowoff) return OraError(24333, "zero iteration count");
      if (std::string table, bind; IsObjectInsert(stmt, table, bind)) {
        stmt->last_rowid = 0;
        TOraError error = InsertObjects(stmt, connection, table, bind, iters, rowoff);
        if (!error && (mode & kModeCommitOnSuccess)) error = connection.Commit();
        return error;
      }
      // The change is prepared on the transaction's copy.
      if (TOraError e = connection.Begin()) return e;
      sqlite3_stmt* query = nullptr;
      if (sqlite3_prepare_v2(connection.Handle(), sql.sql.c_str(), -1, &query, nullptr) !=
          SQLITE_OK) {
        TOraError error = connection.LastError(sql.sql);
        if (error.code == 3001) error = NoRule(stmt->text);
        error.offset = static_cast<ub2>(sql.OriginalOffset(error.offset));
        return error;
      }
      TOraError error;
      stmt->last_rowid = 0;
      const bool returns_rows = ReturnsRows(stmt, sql);
      for (ub4 row = rowoff; !error && row < iters; ++row) {
        stmt->running_row = row;
        TReturned returned;
        int changed = 0;
        for (;;) {
          returned = {};
          error = BindRow(stmt, query, sql, row);
          if (!error && returns_rows) error = BeforeChange(stmt, connection, sql, row, returned);
          if (!error) error = connection.Change(query, sql.sql, changed);
          // A row another session holds: as in Oracle, the change waits for
          // that session's transaction to end, then runs again on what it
          // left behind.
          if (error.code != 54 || !CanWait()) break;
          if ((error = WaitForHolders(connection, connection.Blocked()))) break;
        }
        stmt->row_count += static_cast<ub4>(changed);
        if (changed) {
          stmt->last_rowid = connection.LastRow();
          stmt->last_rowid_table = sql.target;
        }
        if (error || sql.returning.empty()) continue;
        if (returns_rows)
          error = AfterChange(stmt, connection, sql, row, changed != 0, returned);
        else
          error = changed > 1
                      ? NoRule("returning of several rows: " + stmt->text)
                      : Returning(stmt, connection, sql, row, changed ? connection.LastRow() : 0);
      }
      sqlite3_finalize(query);
      if (!error && (mode & kModeCommitOnSuccess)) error = connection.Commit();
      return error;
    }
    case TStatementKind::Commit:
      return describe_only ? TOraError{} : connection.Commit();
    case TStatementKind::Rollback:
      return describe_only ? TOraError{} : connection.Rollback();
    case TStatementKind::Savepoint:
      return describe_only ? TOraError{} : connection.Savepoint(sql.name);
    case TStatementKind::RollbackTo:
      return describe_only ? TOraError{} : connection.RollbackTo(sql.name);
    case TStatementKind::CreateTable: {
      if (describe_only) return {};
      const std::vector<TToken> tokens = Tokenize(stmt->text);
      for (std::size_t i = 3; i < tokens.size() && i < 6; ++i)
        if (tokens[i].Is("OF")) return CreateObjectTable(connection, stmt->text);
      return CreateTable(connection, stmt->text);
    }
    case TStatementKind::DropTable:
      return describe_only ? TOraError{} : DropTable(connection, sql.name);
    case TStatementKind::CreateSequence: {
      if (describe_only) return {};
      std::int64_t start = 1, increment = 1;
      const std::vector<TToken> tokens = Tokenize(stmt->text);
      for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens[i].Is("START") && tokens[i + 1].Is("WITH"))
          start = std::stoll(tokens[i + 2].text);
        if (tokens[i].Is("INCREMENT") && tokens[i + 1].Is("BY"))
          increment = std::stoll(tokens[i + 2].text);
      }
      return database_->CreateSequence(sql.name, start, increment);
    }
    case TStatementKind::DropSequence:
      return describe_only ? TOraError{} : database_->DropSequence(sql.name);
    case TStatementKind::Plsql:
    case TStatementKind::Other:
      break;
  }
  TOraError synonym_error;
  if (!describe_only && CreateSynonym(connection, stmt->text, synonym_error)) return synonym_error;
  const std::vector<TToken> tokens = Tokenize(stmt->text);
  if (tokens.size() > 2 && tokens[0].Is("CREATE") &&
      (tokens[1].Is("TYPE") || (tokens[1].Is("OR") && tokens.size() > 3 && tokens[3].Is("TYPE"))))
    return describe_only ? TOraError{} : RunCreateType(connection, stmt->text);
  return NoRule(stmt->text);
}

TOraError TModelServer::RunWaiting(std::unique_lock<std::recursive_mutex>& lock, TStmtHandle* stmt,
                                   TConnection& connection, ub4 iters, ub4 rowoff, ub4 mode,
                                   bool& fewer_rows) {
  statement_lock_ = &lock;
  TOraError error = Run(stmt, connection, iters, rowoff, mode, fewer_rows);
  statement_lock_ = nullptr;
  return error;
}

sword TModelServer::OCIStmtExecute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters,
                                   ub4 rowoff, const OCISnapshot*, OCISnapshot*, ub4 mode) {
  std::unique_lock lock(mutex_);
  auto* svc = Live<TSvcCtxHandle>(svchp, kHtypeSvcCtx);
  auto* stmt = Live<TStmtHandle>(stmtp, kHtypeStmt);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (!svc || !stmt || !error) return OCI_INVALID_HANDLE;
  if (!svc->session || !svc->session->connection)
    return Fail(error, OraError(3114, "not connected to ORACLE"));
  if (stmt->text.empty()) return Fail(error, OraError(24337, "statement handle not prepared"));
  stmt->session = svc->session;
  stmt->parse_error_offset = 0;
  stmt->answered = false;
  stmt->running_row = rowoff;
  stmt->truncated = false;
  Record(stmt, iters, rowoff, mode);
  bool fewer_rows = false;
  TRuleAnswer answer;
  const bool ruled = std::any_of(rules_.begin(), rules_.end(), [&](const TRule& rule) {
    return rule.Answers(stmt->text, answer);
  });
  if (TOraError e = ruled ? Answer(stmt, answer, iters, mode, fewer_rows)
                          : RunWaiting(lock, stmt, *svc->session->connection, iters, rowoff, mode,
                                       fewer_rows)) {
    stmt->parse_error_offset = e.offset;
    Fail(error, e);
    // The iteration the run stopped at, counted from the arrays' start; a
    // failure before any iteration ran is charged to the first.
    error->dml_row_offset = stmt->running_row;
    return OCI_ERROR;
  }
  if (fewer_rows) {
    Fail(error, OraError(1403, "no data found"));
    return OCI_NO_DATA;
  }
  // The rows an execution fetches are cut as a fetch's are.
  if (stmt->truncated) {
    Fail(error, OraError(1406, MessageOf(1406)));
    return OCI_SUCCESS_WITH_INFO;
  }
  return OCI_SUCCESS;
}

sword TModelServer::OCIStmtFetch(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2 orientation, ub4) {
  std::lock_guard lock(mutex_);
  auto* stmt = Live<TStmtHandle>(stmtp, kHtypeStmt);
  auto* error = Live<TErrorHandle>(errhp, kHtypeError);
  if (!stmt || !error) return OCI_INVALID_HANDLE;
  if (orientation != OCI_DEFAULT && orientation != kFetchNext)
    return Fail(error, NoRule("fetch orientation " + std::to_string(orientation)));
  if (!stmt->session || !stmt->session->connection || (!stmt->query && !stmt->answered))
    return Fail(error, OraError(1002, "fetch out of sequence"));
  ub4 fetched = 0;
  bool truncated = false;
  if (TOraError e = Fetch(stmt, nrows, fetched, truncated)) return Fail(error, e);
  if (fetched < nrows) {
    Fail(error, OraError(1403, "no data found"));
    return OCI_NO_DATA;
  }
  if (truncated) {
    Fail(error, OraError(1406, MessageOf(1406)));
    return OCI_SUCCESS_WITH_INFO;
  }
  return OCI_SUCCESS;
}

// ------------------------------------------------------------------ fixtures

TOraError TModelServer::LoadFixture(const std::string& user, const std::string& script) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> statements;
  std::string current;
  std::size_t start = 0;
  while (start <= script.size()) {
    std::size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    std::string line = script.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    const bool slash = line == "/";
    const bool semicolon = !slash && !line.empty() && line.back() == ';';
    if (semicolon) line.pop_back();
    if (!slash) current += line + "\n";
    if ((slash || semicolon) && current.find_first_not_of(" \t\n") != std::string::npos) {
      statements.push_back(current);
      current.clear();
    }
  }
  if (current.find_first_not_of(" \t\n") != std::string::npos) statements.push_back(current);
  TConnection connection(*database_, UpperCase(user));
  TStmtHandle stmt;
  for (const std::string& text : statements) {
    stmt.text = text;
    bool fewer_rows = false;
    if (TOraError e = Run(&stmt, connection, 1, 0, kModeCommitOnSuccess, fewer_rows)) {
      connection.Rollback();
      return e;
    }
    if (stmt.query) {
      sqlite3_finalize(stmt.query);
      stmt.query = nullptr;
    }
  }
  return connection.Commit();
}

}  // namespace Standin
