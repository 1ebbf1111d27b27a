// oracle/OracleDmlBuilder.cpp
//
// The dataset's statements for a record, built from the fields' names and
// states (see the header).
#include "oracle/OracleDmlBuilder.h"

#include "oracle/OracleDataSetSql.h"
#include "oracle/OracleTypes.h"
#include "platform/rtl/StringUtils.h"

namespace OracleDml {

namespace {

bool IsLobType(Integer type) {
  return type == Oracle::otCLOB || type == Oracle::otBLOB || type == Oracle::otBFile;
}

String Joined(const std::vector<String>& items) {
  String text;
  for (const String& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// A column's value in the statement: a null as `nullValue`, an empty LOB
// to be written through its locator, or the variable of its name.
String ValueText(const TPostedColumn& column, const String& nullValue) {
  if (column.Null) return nullValue;
  if (column.Type == Oracle::otCLOB) return "empty_clob()";
  if (column.Type == Oracle::otBLOB || column.Type == Oracle::otBFile) return "empty_blob()";
  return ":" + column.Name;
}

void NoteBind(TPostStatement& statement, const TPostedColumn& column, std::size_t index) {
  if (column.Null) return;
  statement.Binds.push_back(index);
  if (IsLobType(column.Type)) statement.Lobs.push_back(index);
}

}  // namespace

TPostStatement InsertStatement(const String& Table, const std::vector<TPostedColumn>& Columns,
                               const String& Sequence) {
  TPostStatement statement;
  std::vector<String> names, values;
  for (std::size_t i = 0; i < Columns.size(); ++i) {
    const TPostedColumn& column = Columns[i];
    if (column.Null && Trim(column.DefaultExpression).empty() && !column.ServerSequence) continue;
    names.push_back(column.Name);
    values.push_back(ValueText(
        column, column.ServerSequence ? Sequence + ".nextval" : column.DefaultExpression));
    NoteBind(statement, column, i);
  }
  statement.Columns = names.size();
  statement.Lines = {"insert into " + Table, " (" + Joined(names) + ")", "values",
                     " (" + Joined(values) + ")"};
  return statement;
}

TPostStatement UpdateStatement(const String& Table, const std::vector<TPostedColumn>& Columns) {
  TPostStatement statement;
  std::vector<String> settings;
  for (std::size_t i = 0; i < Columns.size(); ++i) {
    const TPostedColumn& column = Columns[i];
    if (!column.Changed) continue;
    settings.push_back(column.Name + " = " + ValueText(column, "null"));
    NoteBind(statement, column, i);
  }
  statement.Columns = settings.size();
  statement.Lines = {"update " + Table + " set", Joined(settings)};
  return statement;
}

String DeleteStatement(const String& Table) {
  return "delete from " + Table;
}

String ReturningClause(const std::vector<String>& LobColumns, bool WithRowId) {
  if (LobColumns.empty() && !WithRowId) return String();
  String columns = WithRowId ? "returning rowid" : "returning ";
  String into = WithRowId ? String(" into :") + kRowIdVariable : String(" into ");
  for (std::size_t i = 0; i < LobColumns.size(); ++i) {
    const bool first = i == 0 && !WithRowId;
    columns += (first ? "" : ", ") + LobColumns[i];
    into += (first ? ":" : ", :") + LobColumns[i];
  }
  return columns + into;
}

TWhereClause WhereClause(const std::vector<TKeyColumn>& Keys) {
  TWhereClause where;
  if (Keys.empty()) {
    where.Text = String("where rowid = :") + kRowIdVariable;
    where.Binds.push_back({0, kRowIdVariable});
    where.ByRowId = true;
    return where;
  }
  where.Text = "where ";
  for (std::size_t i = 0; i < Keys.size(); ++i) {
    if (i > 0) where.Text += "\r\nand ";
    if (Keys[i].Null) {
      where.Text += Keys[i].Name + " is null";
      continue;
    }
    // Numbered by the key's place, so a null key before it leaves a gap.
    const String variable = "quelt__key" + IntToStr(Integer(i) + 1);
    where.Text += Keys[i].Name + " = :" + variable;
    where.Binds.push_back({i, variable});
  }
  return where;
}

std::vector<String> TableRowSelect(const String& Table, bool Lock) {
  std::vector<String> lines{"select * from " + Table + " where rowid = :" + kRowIdVariable};
  if (Lock) lines.push_back("for update nowait");
  return lines;
}

std::vector<String> QueryRowSelect(const String& QueryText, const String& Alias,
                                   const String& LockColumn) {
  String text = QueryText;
  const std::size_t end = UpperCase(text).find("/* END_REFRESH */");
  if (end != String::npos) text = text.substr(0, end);
  text = TrimRight(text);
  // A grouped query has its rows picked by HAVING.
  const OracleDataSetSql::TSelectParts parts = OracleDataSetSql::SplitSelectStatement(text);
  const String byRowId = Alias + ".rowid = :" + kRowIdVariable;
  std::vector<String> lines{parts.Head};
  if (!parts.Condition.empty())
    lines.push_back(parts.Keyword + " (" + parts.Condition + ")\r\nand\r\n(" + byRowId + ")");
  else
    lines.push_back(parts.Keyword + " " + byRowId);
  // The order and the row limit go; a hierarchy stays, for the row's place
  // in it (LEVEL and the like).
  if (!parts.Hierarchy.empty()) lines.push_back(parts.Hierarchy);
  if (!LockColumn.empty()) lines.push_back("for update of " + Alias + "." + LockColumn + " nowait");
  return lines;
}

}  // namespace OracleDml
