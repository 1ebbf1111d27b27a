// oracle/OracleDmlBuilder.h
//
// The text of the statements the Oracle dataset sends for a record: the
// insert and update of a post, the delete, the WHERE clause that names the
// record's row (by rowid, or by the key fields' values), the RETURNING
// clause, and the select that locks, checks or refreshes a row. Pure: it
// reads only what it is given, touches no query or server, and tells the
// caller which variables to declare, so the statements can be tested alone.
// Names are written as given (the fields' names are the columns' own).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/rtl/Types.h"

namespace OracleDml {

// The rowid variable a statement binds, for the WHERE clause and the value
// an insert returns.
constexpr const char* kRowIdVariable = "quelt__rowid";

// A data field as a post sees it.
struct TPostedColumn {
  String Name;
  Integer Type = 0;             // the variable type (Oracle::ot...) its value binds as
  bool Null = false;            // posted as null (an empty LOB counts as null here
                                // unless the session keeps it as an empty LOB)
  bool Changed = false;         // an update's: differs from the stored value
  String DefaultExpression;     // an insert's value for the field left null
  bool ServerSequence = false;  // an insert's: filled from the sequence on the server
};

// An insert or an update. Null values, default expressions, the sequence
// and empty LOBs are written into the text; every other value is a
// variable named as its column.
struct TPostStatement {
  std::vector<String> Lines;       // without WHERE and RETURNING
  std::vector<std::size_t> Binds;  // the columns bound as variables, in order
  std::vector<std::size_t> Lobs;   // of those, the LOBs written through a returned locator
  std::size_t Columns = 0;         // the columns the statement names
  // Naming no column, the statement is not to be sent.
  bool Empty() const { return Columns == 0; }
};

// An insert names the columns that have a value, a default expression or
// the server's sequence (`Sequence` is its name).
TPostStatement InsertStatement(const String& Table, const std::vector<TPostedColumn>& Columns,
                               const String& Sequence);
// An update sets the changed columns. The WHERE clause follows
// (WhereClause).
TPostStatement UpdateStatement(const String& Table, const std::vector<TPostedColumn>& Columns);
// "delete from TABLE"; the WHERE clause follows.
String DeleteStatement(const String& Table);

// "returning rowid, A, B into :quelt__rowid, :A, :B" for the rowid (when
// asked) and the LOB columns; empty when neither.
String ReturningClause(const std::vector<String>& LobColumns, bool WithRowId);

// A key field's value as the WHERE clause sees it.
struct TKeyColumn {
  String Name;
  bool Null = false;  // null or an empty string: matched with "is null"
};
struct TWhereClause {
  String Text;
  // Variables to declare: the key column (index into the keys) and its
  // variable name; without keys, the rowid variable alone (Key unused).
  struct TBind {
    std::size_t Key;
    String Variable;
  };
  std::vector<TBind> Binds;
  bool ByRowId = false;
};
// No keys: the row by its rowid. Else each key by its value, its variable
// numbered by its place among the keys ("quelt__key2"), or "is null".
TWhereClause WhereClause(const std::vector<TKeyColumn>& Keys);

// The select that reads the record's row straight from the table, locking
// it (nowait) when asked.
std::vector<String> TableRowSelect(const String& Table, bool Lock);
// The dataset's own query narrowed to the record's row (by the alias's
// rowid), up to an "END_REFRESH" comment: within a WHERE or HAVING it
// already has, without its order or row limit, keeping a hierarchy. A
// non-empty `LockColumn` locks the row by that column (nowait).
std::vector<String> QueryRowSelect(const String& QueryText, const String& Alias,
                                   const String& LockColumn);

}  // namespace OracleDml
