// oracle/OracleDataSetSql.cpp
#include <cstring>
#include <initializer_list>
#include <vector>

#include "oracle/OracleDataSetSql.h"
#include "oracle/OracleText.h"
#include "platform/rtl/StringUtils.h"

namespace OracleDataSetSql {

namespace {

constexpr std::size_t npos = String::npos;

// The characters of names as the server writes them in a statement, with
// the double quote of quoted names and the opening bracket that may follow
// a keyword directly.
bool IsNameChar(unsigned char c) {
  return c == '"' || c == '#' || c == '$' || c == '(' || c == '.' || (c >= '0' && c <= '9') ||
         c == '@' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || c >= 128;
}
bool IsWordChar(unsigned char c) {
  return IsNameChar(c) && c != '(';
}

// The comment-free, upper-cased text the rules below read.
String Prepared(const String& SQL) {
  return AnsiUpperCase(Oracle::RemoveSQLComments(SQL));
}

// Calls `visit` with every position of `text` (from `from`) that lies at
// the nesting level `from` starts at and outside quoted text; `visit`
// returns true to stop. Returns where it stopped (npos at the end or when
// the level's closing bracket is reached).
template <class Visit>
std::size_t WalkTopLevel(const String& text, std::size_t from, Visit visit) {
  Integer depth = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      // A doubled quote inside stands for one: the walk just leaves and
      // re-enters the literal.
      const std::size_t close = text.find(c, i + 1);
      if (close == npos) return npos;
      i = close;
      continue;
    }
    if (c == '(') {
      ++depth;
      continue;
    }
    if (c == ')') {
      if (--depth < 0) return npos;
      continue;
    }
    if (depth == 0 && visit(i)) return i;
  }
  return npos;
}

// Whether `word` stands at `at` as a word of its own.
bool WordAt(const String& text, std::size_t at, const char* word) {
  const std::size_t length = std::strlen(word);
  if (text.compare(at, length, word) != 0) return false;
  if (at > 0 && IsWordChar(static_cast<unsigned char>(text[at - 1]))) return false;
  const std::size_t end = at + length;
  return end >= text.size() || !IsWordChar(static_cast<unsigned char>(text[end]));
}

std::size_t FindTopLevelWord(const String& text, std::size_t from, const char* word) {
  return WalkTopLevel(text, from, [&](std::size_t i) { return WordAt(text, i, word); });
}

std::size_t SkipBlanks(const String& text, std::size_t at) {
  while (at < text.size() && !IsNameChar(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

std::size_t WordEnd(const String& text, std::size_t at) {
  while (at < text.size() && IsWordChar(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// Where the first table name of the outer FROM clause starts in the
// prepared text, and where it ends; false when there is none. A sub-query
// as the first item leads into that sub-query's own FROM clause.
bool FindFromTable(const String& text, std::size_t& start, std::size_t& end) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t keyword = FindTopLevelWord(text, from, "FROM");
    if (keyword == npos) return false;
    const std::size_t item = SkipBlanks(text, keyword + 4);
    if (item >= text.size()) return false;
    if (text[item] == '(') {
      from = item + 1;
      continue;
    }
    start = item;
    end = WordEnd(text, item);
    return end > start;
  }
}

String WithoutQuotes(const String& name) {
  String result;
  for (char c : name)
    if (c != '"') result += c;
  return result;
}

}  // namespace

String UpdatingTableName(const String& SQL) {
  const String text = Prepared(SQL);
  std::size_t start = 0, end = 0;
  if (!FindFromTable(text, start, end)) return String();
  return WithoutQuotes(text.substr(start, end - start));
}

String TableAlias(const String& SQL, const String& TableName) {
  const String text = Prepared(SQL);
  std::size_t start = 0, end = 0;
  if (!FindFromTable(text, start, end)) return TableName;
  if (WithoutQuotes(text.substr(start, end - start)) != AnsiUpperCase(TableName)) return TableName;
  // Only blanks may stand between the table and its alias: after a comma
  // or a bracket the next word is another table of the join, not a name
  // for this one.
  std::size_t word = end;
  while (word < text.size() && static_cast<unsigned char>(text[word]) <= ' ') ++word;
  const std::size_t wordEnd = WordEnd(text, word);
  if (wordEnd == word) return TableName;
  const String alias = text.substr(word, wordEnd - word);
  // The words that may follow a table without an alias: the clauses, the
  // joins and the row limit.
  for (const char* keyword :
       {"WHERE",  "ORDER", "GROUP", "HAVING",    "FOR",    "START", "CONNECT",
        "JOIN",   "INNER", "LEFT",  "RIGHT",     "FULL",   "CROSS", "NATURAL",
        "OUTER",  "UNION", "MINUS", "INTERSECT", "OFFSET", "FETCH", "PARTITION",
        "SAMPLE", "MODEL", "ON",    "USING"})
    if (alias == keyword) return TableName;
  return alias;
}

namespace {

// One item of a select list: the expression as written and the name the
// server gives its column (upper-cased unless quoted); empty for "*" and
// "alias.*", whose columns the text does not name.
struct TSelectItem {
  String Expression, Name;
  String StarOf;  // the qualifier of "alias.*"
};

TSelectItem ReadSelectItem(const String& item) {
  TSelectItem result;
  result.Expression = Trim(item);
  const String upper = UpperCase(result.Expression);
  if (upper == "*") return result;
  if (upper.size() > 2 && upper.ends_with(".*")) {
    result.StarOf = result.Expression.substr(0, result.Expression.size() - 2);
    return result;
  }
  // The last word, when blanks part it from an expression before it, is
  // the alias: "count(*) cnt", "ename as name", "e.sal * 12 annual".
  std::size_t start = upper.size();
  const bool quoted = !upper.empty() && upper.back() == '"';
  if (quoted) {
    const std::size_t open = upper.rfind('"', upper.size() - 2);
    start = open == npos ? upper.size() : open;
  } else {
    while (start > 0 && IsWordChar(static_cast<unsigned char>(upper[start - 1])) &&
           upper[start - 1] != '.')
      --start;
  }
  const String last = upper.substr(start);
  std::size_t before = start;
  while (before > 0 && static_cast<unsigned char>(upper[before - 1]) <= ' ') --before;
  const bool parted = before < start && before > 0;
  const unsigned char previous = before > 0 ? static_cast<unsigned char>(upper[before - 1]) : 0;
  const bool afterExpression =
      previous == ')' || previous == '\'' || previous == '"' || IsWordChar(previous);
  const bool isNumber = !last.empty() && last[0] >= '0' && last[0] <= '9';
  if (parted && afterExpression && !isNumber && last != "END") {
    result.Name = quoted ? result.Expression.substr(start + 1, last.size() - 2) : last;
    String expression = Trim(result.Expression.substr(0, before));
    const String head = UpperCase(expression);
    if (head.size() > 3 && head.ends_with(" AS"))
      expression = TrimRight(expression.substr(0, head.size() - 3));
    result.Expression = expression;
    return result;
  }
  // A column, perhaps qualified: its name is the part after the last point.
  const std::size_t point = upper.rfind('.');
  const String name = point == npos ? upper : upper.substr(point + 1);
  for (char c : name)
    if (!IsWordChar(static_cast<unsigned char>(c))) return result;
  result.Name =
      name.size() > 1 && name.front() == '"' && name.back() == '"'
          ? result.Expression.substr(result.Expression.size() - name.size() + 1, name.size() - 2)
          : name;
  return result;
}

}  // namespace

String SelectListExpression(const String& SQL, const String& FieldName) {
  const String text = Oracle::RemoveSQLComments(SQL);
  const String upper = UpperCase(text);
  const std::size_t select = FindTopLevelWord(upper, 0, "SELECT");
  if (select == npos) return String();
  const std::size_t from = FindTopLevelWord(upper, select + 6, "FROM");
  if (from == npos) return String();
  std::size_t start = SkipBlanks(upper, select + 6);
  for (const char* word : {"DISTINCT", "UNIQUE", "ALL"})
    if (WordAt(upper, start, word)) start = SkipBlanks(upper, start + std::strlen(word));
  // A star at the start of the list is no name character: step back to it.
  std::size_t star = select + 6;
  while (star < upper.size() && static_cast<unsigned char>(upper[star]) <= ' ') ++star;
  if (star < start && upper[star] == '*') start = star;
  std::vector<TSelectItem> items;
  std::size_t itemStart = start;
  WalkTopLevel(upper, start, [&](std::size_t i) {
    if (i < from && upper[i] != ',') return false;
    items.push_back(ReadSelectItem(text.substr(itemStart, i - itemStart)));
    itemStart = i + 1;
    return i >= from;
  });
  const TSelectItem* starItem = nullptr;
  Integer stars = 0;
  for (const TSelectItem& item : items) {
    if (!item.Name.empty() && item.Name == FieldName) return item.Expression;
    if (item.Name.empty()) {
      ++stars;
      if (!item.StarOf.empty()) starItem = &item;
    }
  }
  // A column that only "alias.*" brings is named with that alias, which
  // tells it from a column of the same name in another table of the join.
  if (stars == 1 && starItem) return starItem->StarOf + "." + FieldName;
  return String();
}

String ConstraintNameOf(const String& ServerMsg) {
  String rest = ServerMsg;
  for (;;) {
    const std::size_t open = rest.find('(');
    const std::size_t close = rest.find(')');
    if (open == npos || close == npos) return String();
    if (open < close) {
      const String inside = rest.substr(open + 1, close - open - 1);
      const std::size_t point = inside.find('.');
      if (point != npos) return inside.substr(point + 1);
    }
    rest.erase(0, close + 1);
  }
}

namespace {

// Whether the word at `at` is followed, after blanks, by `next`.
bool FollowedBy(const String& text, std::size_t at, const char* next) {
  std::size_t i = WordEnd(text, at);
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  return WordAt(text, i, next);
}

// A query without comments, ready to be cut at its outer clauses. The
// keywords are found in an upper-cased copy of the same length; the parts
// are cut from the text as written, so literals keep their case.
//
// The server's grammar orders the outer clauses: FROM, WHERE, the
// hierarchy (START WITH, CONNECT BY), GROUP BY and HAVING, ORDER BY, the
// row limit (OFFSET, FETCH) and FOR UPDATE. A condition added to WHERE
// must stand before the hierarchy; one added to HAVING before the tail.
class TOuterQuery {
 public:
  explicit TOuterQuery(const String& SQL)
      : text_(Oracle::RemoveSQLComments(SQL)), upper_(UpperCase(text_)) {
    WalkTopLevel(upper_, 0, [&](std::size_t i) {
      if (WordAt(upper_, i, "ORDER") || WordAt(upper_, i, "FOR")) {
        if (tail_ == npos) tail_ = i;
      } else if ((WordAt(upper_, i, "OFFSET") && FollowedByRows(i)) ||
                 (WordAt(upper_, i, "FETCH") &&
                  (FollowedBy(upper_, i, "FIRST") || FollowedBy(upper_, i, "NEXT")))) {
        if (tail_ == npos) tail_ = i;
        if (limit_ == npos) limit_ = i;
      } else if (tail_ == npos && hierarchy_ == npos &&
                 ((WordAt(upper_, i, "START") && FollowedBy(upper_, i, "WITH")) ||
                  (WordAt(upper_, i, "CONNECT") && FollowedBy(upper_, i, "BY")))) {
        hierarchy_ = i;
      }
      if (WordAt(upper_, i, "FOR") && FollowedBy(upper_, i, "UPDATE")) update_ = i;
      return update_ != npos;
    });
    if (tail_ == npos) tail_ = text_.size();
    if (hierarchy_ == npos) hierarchy_ = tail_;
  }

  // Whether one of `Words` stands in the outer query before the tail.
  bool Has(std::initializer_list<const char*> Words) const {
    return Find(Words, tail_, nullptr) != npos;
  }

  // The query cut at the first of `Keywords` in the outer query before
  // `end` (the tail, or with Hierarchy the hierarchy clause); without one
  // Head runs up to `end`. Tail is the text from `end` on. Keyword is the
  // word as written; each part is trimmed.
  TSelectParts CutAt(std::initializer_list<const char*> Keywords, bool Hierarchy) const {
    const std::size_t end = Hierarchy ? hierarchy_ : tail_;
    TSelectParts parts;
    parts.Tail = Trim(text_.substr(end));
    std::size_t length = 0;
    const std::size_t at = Find(Keywords, end, &length);
    if (at == npos) {
      parts.Head = Trim(text_.substr(0, end));
      return parts;
    }
    parts.Head = Trim(text_.substr(0, at));
    parts.Keyword = text_.substr(at, length);
    parts.Condition = Trim(text_.substr(at + length, end - at - length));
    return parts;
  }

  // The hierarchy clauses between the WHERE clause and the tail.
  String Hierarchy() const { return Trim(text_.substr(hierarchy_, tail_ - hierarchy_)); }

  // Whether the query limits its rows (OFFSET, FETCH FIRST or NEXT).
  bool Limited() const { return limit_ != npos; }
  // The text without its FOR UPDATE clause.
  String Rows() const { return Trim(text_.substr(0, update_ == npos ? text_.size() : update_)); }

 private:
  bool FollowedByRows(std::size_t at) const {
    // OFFSET n ROWS: the word after the count (a number or a variable).
    std::size_t i = WordEnd(upper_, at);
    while (i < upper_.size() && static_cast<unsigned char>(upper_[i]) <= ' ') ++i;
    while (i < upper_.size() && static_cast<unsigned char>(upper_[i]) > ' ') ++i;
    while (i < upper_.size() && static_cast<unsigned char>(upper_[i]) <= ' ') ++i;
    return WordAt(upper_, i, "ROWS") || WordAt(upper_, i, "ROW");
  }

  std::size_t Find(std::initializer_list<const char*> Words, std::size_t end,
                   std::size_t* length) const {
    std::size_t at = npos;
    const String body = upper_.substr(0, end);
    WalkTopLevel(body, 0, [&](std::size_t i) {
      for (const char* word : Words)
        if (WordAt(body, i, word)) {
          at = i;
          if (length) *length = std::strlen(word);
          return true;
        }
      return false;
    });
    return at;
  }

  String text_, upper_;
  std::size_t tail_ = npos, hierarchy_ = npos, limit_ = npos, update_ = npos;
};

}  // namespace

String CountStatement(const String& SQL) {
  const TOuterQuery query(SQL);
  String result = "select count(*) from (\n";
  // A row limit decides which rows there are: it stays, with the order it
  // limits.
  if (query.Limited()) return result + query.Rows() + "\n)";
  // Whichever comes first: a grouped query's WHERE leaves its GROUP BY and
  // HAVING in the condition, where they count the same rows.
  const TSelectParts parts = query.CutAt({"WHERE", "HAVING"}, false);
  if (parts.Keyword.empty()) return result + parts.Head + "\n)";
  return result + parts.Head + "\n" + UpperCase(parts.Keyword) + " " + parts.Condition + ")";
}

TSelectParts SplitSelectStatement(const String& SQL) {
  const TOuterQuery query(SQL);
  // Only the outer query's own GROUP BY makes its rows groups: a grouped
  // sub-query, or the word in a literal, leaves the outer rows picked by
  // WHERE.
  const bool grouped = query.Has({"GROUP"});
  TSelectParts parts = query.CutAt({grouped ? "HAVING" : "WHERE"}, !grouped);
  parts.Keyword = grouped ? "having" : "where";
  if (!grouped) parts.Hierarchy = query.Hierarchy();
  return parts;
}

}  // namespace OracleDataSetSql
