// oracle/standin/StandinNames.cpp
//
// Names a query may not use where SQLite would take them. SQLite lets a
// select-list alias stand for its expression in WHERE and HAVING; the
// server resolves those clauses against the tables of the FROM clause only
// and refuses such a name with ORA-00904. Only the outer query is read,
// and only when every table of its FROM clause is known, so that what is
// refused is certainly refused by the server.
#include <sqlite3.h>

#include <algorithm>
#include <set>

#include "oracle/standin/StandinModel.h"

namespace Standin {
namespace {

std::string Held(const TToken& token) {
  return token.kind == TToken::TKind::Quoted ? token.text : token.upper;
}

bool IsName(const TToken& token) {
  return token.kind == TToken::TKind::Word || token.kind == TToken::TKind::Quoted;
}

bool EndsClause(const TToken& token) {
  for (const char* word : {"WHERE", "GROUP", "ORDER", "HAVING", "CONNECT", "START", "UNION",
                           "MINUS", "INTERSECT", "FOR", "OFFSET", "FETCH"})
    if (token.Is(word)) return true;
  return false;
}

// The columns of a table or view SQLite knows; false when it knows none.
bool ColumnsOf(sqlite3* db, const std::string& table, std::set<std::string>& columns) {
  sqlite3_stmt* query = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &query, nullptr) !=
      SQLITE_OK)
    return false;
  sqlite3_bind_text(query, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  bool any = false;
  while (sqlite3_step(query) == SQLITE_ROW) {
    columns.insert(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    any = true;
  }
  sqlite3_finalize(query);
  return any;
}

// The depth-0 ranges of `tokens` from `from` to `to`, split at commas.
std::vector<std::pair<std::size_t, std::size_t>> Items(const std::vector<TToken>& tokens,
                                                       std::size_t from, std::size_t to) {
  std::vector<std::pair<std::size_t, std::size_t>> items;
  int depth = 0;
  std::size_t start = from;
  for (std::size_t i = from; i < to; ++i) {
    if (tokens[i].IsSymbol("(")) ++depth;
    if (tokens[i].IsSymbol(")")) --depth;
    if (depth == 0 && tokens[i].IsSymbol(",")) {
      items.emplace_back(start, i);
      start = i + 1;
    }
  }
  items.emplace_back(start, to);
  return items;
}

}  // namespace

namespace {

bool IsAggregate(const TToken& token) {
  for (const char* word : {"COUNT", "SUM", "AVG", "MIN", "MAX", "STDDEV", "VARIANCE"})
    if (token.Is(word)) return true;
  return false;
}

// A grouped block selects only what its groups have one value of: an
// item that is a plain column must be grouped by (ORA-00979), and without
// GROUP BY an aggregate makes the whole select list one group (ORA-00937).
// SQLite takes either and picks some row's value. Only plain columns are
// judged; an expression is left alone.
TOraError CheckGrouping(const std::vector<TToken>& tokens, std::size_t select, std::size_t from,
                        std::size_t from_end, std::size_t end) {
  std::size_t group = end;
  int depth = 0;
  for (std::size_t i = from_end; i < end; ++i) {
    if (tokens[i].IsSymbol("(")) ++depth;
    if (tokens[i].IsSymbol(")")) --depth;
    if (depth == 0 && i + 1 < end && tokens[i].Is("GROUP") && tokens[i + 1].Is("BY")) {
      group = i + 2;
      break;
    }
  }
  std::set<std::string> grouped;  // the last name of each plain grouped column
  if (group < end) {
    std::size_t group_end = group;
    depth = 0;
    for (; group_end < end; ++group_end) {
      if (tokens[group_end].IsSymbol("(")) ++depth;
      if (tokens[group_end].IsSymbol(")")) --depth;
      if (depth == 0 && EndsClause(tokens[group_end])) break;
    }
    for (const auto& [first, last] : Items(tokens, group, group_end))
      if (last > first && IsName(tokens[last - 1])) grouped.insert(Held(tokens[last - 1]));
  }
  bool aggregate = false;
  std::vector<std::pair<std::string, bool>> columns;  // plain column items
  for (const auto& [first, last] : Items(tokens, select + 1, from)) {
    if (last == first) continue;
    if (IsAggregate(tokens[first]) && first + 1 < last && tokens[first + 1].IsSymbol("("))
      aggregate = true;
    // "column", "q.column", each perhaps with an alias.
    std::size_t k = first;
    if (k + 2 < last && tokens[k + 1].IsSymbol(".")) k += 2;
    if (!IsName(tokens[k]) || tokens[k].Is("ROWNUM") || tokens[k].Is("NULL") ||
        tokens[k].Is("SYSDATE") || tokens[k].Is("USER") || tokens[k].Is("DISTINCT"))
      continue;
    const std::size_t rest = k + 1;
    const bool plain = rest == last || (rest + 1 == last && IsName(tokens[rest])) ||
                       (rest + 2 == last && tokens[rest].Is("AS"));
    if (plain) columns.emplace_back(Held(tokens[k]), true);
  }
  if (group < end) {
    for (const auto& [column, plain] : columns)
      if (!grouped.count(column)) return OraError(979, "not a GROUP BY expression");
  } else if (aggregate && !columns.empty()) {
    return OraError(937, "not a single-group group function");
  }
  return {};
}

// One query block: the tokens from its SELECT up to the bracket that closes
// it, the end of the text or a set operator.
TOraError CheckBlock(TConnection& connection, const std::vector<TToken>& tokens,
                     std::size_t select) {
  std::size_t from = tokens.size(), from_end = tokens.size(), end = tokens.size();
  int depth = 0;
  for (std::size_t i = select; i < tokens.size(); ++i) {
    if (tokens[i].IsSymbol("(")) ++depth;
    if (tokens[i].IsSymbol(")") && --depth < 0) {
      end = i;
      break;
    }
    if (depth != 0) continue;
    if (tokens[i].Is("UNION") || tokens[i].Is("MINUS") || tokens[i].Is("INTERSECT")) {
      end = i;
      break;
    }
    if (from == tokens.size()) {
      if (tokens[i].Is("FROM")) from = i;
    } else if (from_end == tokens.size() && EndsClause(tokens[i])) {
      from_end = i;
    }
  }
  if (from >= end) return {};
  from_end = std::min(from_end, end);

  // The aliases of the select list: a name after an expression.
  std::set<std::string> aliases;
  for (const auto& [first, last] : Items(tokens, select + 1, from)) {
    if (last - first < 2 || !IsName(tokens[last - 1]) || tokens[last - 1].Is("END")) continue;
    const TToken& before = tokens[last - 2];
    if (before.IsSymbol(".")) continue;
    if (before.kind == TToken::TKind::Symbol && !before.IsSymbol(")")) continue;
    aliases.insert(Held(tokens[last - 1]));
  }
  if (TOraError e = CheckGrouping(tokens, select, from, from_end, end)) return e;
  if (aliases.empty()) return {};

  // The columns of every table of the FROM clause; a sub-query or a table
  // SQLite does not know leaves the names unjudged.
  std::set<std::string> columns;
  for (const auto& [first, last] : Items(tokens, from + 1, from_end)) {
    for (std::size_t k = first; k < last; ++k) {
      const bool starts = k == first || tokens[k - 1].Is("JOIN");
      if (!starts) continue;
      if (!IsName(tokens[k])) return {};
      std::size_t name = k;
      if (k + 2 < last && tokens[k + 1].IsSymbol(".")) name = k + 2;
      if (!ColumnsOf(connection.Handle(), Held(tokens[name]), columns)) return {};
    }
  }

  // The names in WHERE and HAVING, outside sub-queries (which are blocks
  // of their own).
  bool inside = false;
  depth = 0;
  int nested = -1;  // the depth a sub-query started at
  for (std::size_t i = from_end; i < end; ++i) {
    const TToken& token = tokens[i];
    if (token.IsSymbol("(")) {
      ++depth;
      if (nested < 0 && i + 1 < end && tokens[i + 1].Is("SELECT")) nested = depth;
      continue;
    }
    if (token.IsSymbol(")")) {
      if (depth == nested) nested = -1;
      --depth;
      continue;
    }
    if (nested >= 0) continue;
    if (depth == 0 && EndsClause(token)) inside = token.Is("WHERE") || token.Is("HAVING");
    if (!inside || !IsName(token)) continue;
    if (i > 0 && tokens[i - 1].IsSymbol(".")) continue;
    if (i + 1 < end && (tokens[i + 1].IsSymbol(".") || tokens[i + 1].IsSymbol("("))) continue;
    const std::string name = Held(token);
    if (aliases.count(name) && !columns.count(name))
      return OraError(904, "\"" + name + "\": invalid identifier");
  }
  return {};
}

}  // namespace

TOraError CheckSelectNames(TConnection& connection, const std::string& text) {
  const std::vector<TToken> tokens = Tokenize(text);
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].Is("SELECT"))
      if (TOraError e = CheckBlock(connection, tokens, i)) return e;
  return {};
}

}  // namespace Standin
