// oracle/OracleQueryRun.cpp
//
// Running a TOracleQuery and fetching its rows: the statement's run (with
// array runs and the iteration that failed), the fetch buffers and their
// blocks, truncation checks, Execute (on the worker thread when Threaded),
// Describe and Next.
#include <algorithm>

#include "oracle/OciConstants.h"
#include "oracle/OciHandle.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleQueryCodes.h"
#include "oracle/OracleQueryThread.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageBoxHook.h"
#include "platform/rtl/ScopeExit.h"

using namespace OracleQueryCodes;

// ---------------------------------------------------------------------------
// Running and fetching

Integer TOracleQuery::RowsProcessed() {
  if (!session_ || !session_->Connected()) return 0;
  if (!Oci8()) return stepped_rows_ >= 0 ? stepped_rows_ : Integer(cda_.rpc);
  if (!stmt_) return 0;
  ub4 rows = 0;
  OracleCI::OCIAttrGet(stmt_, kHtypeStmt, &rows, nullptr, kAttrRowCount, error2_);
  return Integer(rows);
}

void TOracleQuery::InternalExecute(bool DescribeOnly, Integer End, Integer First) {
  if (!session_) throw Exception("Session undefined");
  ub4 mode = DescribeOnly             ? kModeDescribeOnly
             : session_->AutoCommit() ? kModeCommitOnSuccess
                                      : OCI_DEFAULT;
  eof_ = true;
  if (!session_->Connected()) throw Exception("Not logged on");
  // An error before the statement runs is charged to the first iteration.
  failed_iteration_ = End > 0 ? First : 0;
  stepped_rows_ = -1;
  if (debug_ && !DescribeOnly && !cursor_variable_) {
    String text = sql_->Text();
    // The text's own closing line break would leave an empty line before
    // the values, each of which starts a line with a CR.
    if (text.ends_with('\n')) text.pop_back();
    if (text.ends_with('\r')) text.pop_back();
    for (Integer i = 0; i < variables_->Count(); ++i) {
      const TVariableData* variable = variables_->Items(i);
      text += "\r" + variable->Name() + " = " + variable->ValueText(session_);
    }
    MessageBoxA(nullptr, text.c_str(), "", MB_OK);
  }
  Parse(true);
  BindVariables();
  if (function_code_ != kSelect) {
    // The client reads the bound arrays up to the end it is given: a range
    // beyond them would have it read past their buffers.
    if (End > 0 && (First < 0 || First >= End || End > std::max(array_size_, 1)))
      throw ERangeError(Format("Rows %d to %d lie outside the bound arrays of %d rows", First,
                               End - 1, std::max(array_size_, 1)));
    ub4 iters = 1, first = 0;
    if (array_size_ > 1) {
      iters = ub4(End <= 0 ? array_size_ : End);
      first = ub4(End <= 0 ? 0 : First);
    }
    if (DescribeOnly) return;
    session_->EnterCall(false);
    if (!Oci8()) {
      // The older client counts the rows an array changed, not its
      // iterations, so it cannot say which iteration failed: each one runs
      // in a call of its own.
      stepped_rows_ = 0;
      for (ub4 row = first; row < iters; ++row) {
        failed_iteration_ = Integer(row);
        if (!Succeeded(OracleCI::oexn(&cda_, sword(row + 1), sword(row)))) Fail(true);
        stepped_rows_ += Integer(cda_.rpc);
      }
      function_code_ = cda_.fc;
    } else {
      if (!Succeeded(OracleCI::OCIStmtExecute(session_->ServiceHandle(), stmt_, error_, iters,
                                              first, nullptr, nullptr, mode))) {
        if (iters - first > 1) failed_iteration_ = FailedIteration(first, iters);
        Fail(true);
      }
      ub2 code = 0;
      OracleCI::OCIAttrGet(stmt_, kHtypeStmt, &code, nullptr, kAttrSqlFnCode, error2_);
      function_code_ = code;
    }
    session_->LeaveCall(false);
    return;
  }
  // A select commits nothing; an execution of a described select fetches
  // its first block itself.
  mode &= ~kModeCommitOnSuccess;
  // The older generation executes and fetches in one call, after the
  // description of the deferred parse.
  const bool fetches = Oci8() && described_ && !DescribeOnly && !cursor_variable_;
  if (Oci8() && !cursor_variable_ && !(described_ && DescribeOnly)) {
    if (fetches) PrepareBuffers();
    session_->EnterCall(false);
    if (!Succeeded(
            OracleCI::OCIStmtExecute(session_->ServiceHandle(), stmt_, error_,
                                     fetches ? ub4(rows_per_fetch_) : 0, 0, nullptr, nullptr, mode),
            kNoDataFound))
      Fail(true);
    session_->LeaveCall(false);
  }
  if (!described_) {
    DescribeFields();
    DefineFields();
  }
  current_row_ = 0;
  rows_in_buffer_ = 0;
  if (DescribeOnly) return;
  if (!Oci8() && !cursor_variable_) {
    session_->EnterCall(false);
    if (!Succeeded(OracleCI::oexfet(&cda_, ub4(rows_per_fetch_), 0, 0), kNoDataFound)) Fail(true);
    session_->LeaveCall(false);
  } else if (!fetches) {
    FetchBlock();
  }
  cursor_variable_ = false;
  rows_in_buffer_ = RowsProcessed();
  eof_ = rows_in_buffer_ == 0;
  CheckTruncation();
  if (!eof_) SetupCurrentRow();
}

Integer TOracleQuery::FailedIteration(ub4 First, ub4 End) {
  // The client names the iteration by its place in the bound arrays; one
  // outside the run it was given is no answer.
  ub4 offset = 0;
  if (OracleCI::OCIAttrGet(error_, kHtypeError, &offset, nullptr, kAttrDmlRowOffset, error2_) !=
          OCI_SUCCESS ||
      offset < First || offset >= End)
    return -1;
  return Integer(offset);
}

void TOracleQuery::CheckTruncation() {
  // The client cuts a value to its buffer and says so only in the row's
  // indicator (the original length, or -2 when that does not fit) and in
  // a status that counts as success: the cut value is not passed on.
  for (Integer i = 0; i < fields_.Count(); ++i) {
    const auto* field = static_cast<const TFieldData*>(fields_.Items(i));
    if (field->ExternalType != Oracle::otString) continue;
    for (Integer row = 0; row < std::min(rows_in_buffer_, field->Rows); ++row) {
      const sb2 indicator = field->Indicators[std::size_t(row)];
      if (indicator > 0 || indicator == -2) {
        eof_ = true;
        FireAfterQuery();
        throw EOracleError("ORA-01406: fetched column value was truncated (" + field->Name + ")",
                           1406);
      }
    }
  }
}

void TOracleQuery::PrepareBuffers() {
  for (Integer i = 0; i < fields_.Count(); ++i) {
    auto* field = static_cast<TFieldData*>(fields_.Items(i));
    if (IsLong(field->ExternalType)) field->LongPieces.Clear();
    FreeObjectRows(field);
  }
}

void TOracleQuery::FetchBlock() {
  if (Oci8()) PrepareBuffers();
  session_->EnterCall(false);
  const sword status =
      Oci8() ? OracleCI::OCIStmtFetch(stmt_, error_, ub4(rows_per_fetch_), kFetchNext, OCI_DEFAULT)
             : OracleCI::ofen(&cda_, sword(rows_per_fetch_));
  if (!Succeeded(status, kNoDataFound)) Fail(false);
  session_->LeaveCall(false);
}

Integer TOracleQuery::ExecuteArray(Integer Index, Integer Count) {
  if (Count == 0) return 0;
  if (!(Index == -1 && Count == -1) && (Index < 0 || Count < 0))
    throw ERangeError(
        Format("Rows %d to %d lie outside the bound arrays", Index, Index + Count - 1));
  // The state holds for the length of the call.
  execution_state_ = 1;
  TScopeExit idle([this] { execution_state_ = 0; });
  if (BeforeQuery) BeforeQuery(this);
  after_query_pending_ = true;
  const bool whole = Index == -1 && Count == -1;
  Integer end = whole ? 0 : Index + Count;
  Integer first = whole ? 0 : Index;
  Integer result = 0;
  for (;;) {
    try {
      InternalExecute(false, end, first);
      result += RowsProcessed();
      break;
    } catch (const EOracleError& e) {
      // The iterations before the failing one are done; the next run starts
      // after it. The rows they changed say nothing of where that is: an
      // iteration may change none or many. Without the failing iteration
      // going on could skip one or run one twice, so the error stands.
      // A range call keeps to its range, the whole array to the array.
      result += RowsProcessed();
      const Integer failed = failed_iteration_;
      if (failed < 0) throw;
      first = failed + 1;
      if (whole) end = array_size_;
      bool go_on = false;
      if (OnArrayError) {
        go_on = true;
        OnArrayError(this, failed, e.ErrorCode, e.Message(), go_on);
      } else if (whole) {
        throw;
      }
      if (!go_on || first >= end) break;
    }
  }
  ReconcileLobVariables();
  ReconcileReferenceVariables();
  if (eof_) FireAfterQuery();
  return result;
}

void TOracleQuery::Execute() {
  if (!threaded_) {
    ExecuteArray(-1, -1);
    return;
  }
  if (!thread_) thread_ = std::make_unique<TQueryThread>(this);
  if (!thread_->StartRun()) throw Exception("Query thread is still in progress");
}

void TOracleQuery::Describe() {
  if (thread_ && thread_->Busy()) throw Exception("Query thread is still in progress");
  InternalExecute(true, 0, 0);
}

void TOracleQuery::Next() {
  if (eof_) return;
  NeedSession();
  execution_state_ = 2;
  TScopeExit idle([this] { execution_state_ = 0; });
  ++current_row_;
  if (current_row_ >= rows_in_buffer_) {
    if (rows_in_buffer_ >= rows_per_fetch_) {
      const Integer before = RowsProcessed();
      FetchBlock();
      current_row_ = 0;
      rows_in_buffer_ = RowsProcessed() - before;
      eof_ = rows_in_buffer_ <= 0;
      CheckTruncation();
    } else {
      eof_ = true;
    }
  }
  if (eof_)
    FireAfterQuery();
  else
    SetupCurrentRow();
}
