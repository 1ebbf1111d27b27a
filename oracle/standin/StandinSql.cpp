// oracle/standin/StandinSql.cpp
#include "oracle/standin/StandinSql.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace Standin {
std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

namespace {

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

struct TKindRow {
  const char* first;
  TStatementKind kind;
  ub2 stmt_type, function_code;
};

// The statement type attribute and the function code by the first word.
constexpr TKindRow kKinds[] = {
    {"SELECT", TStatementKind::Query, 1, 4},         {"WITH", TStatementKind::Query, 1, 4},
    {"UPDATE", TStatementKind::Dml, 2, 5},           {"DELETE", TStatementKind::Dml, 3, 9},
    {"INSERT", TStatementKind::Dml, 4, 3},           {"BEGIN", TStatementKind::Plsql, 8, 34},
    {"DECLARE", TStatementKind::Plsql, 9, 34},       {"COMMIT", TStatementKind::Commit, 0, 54},
    {"SAVEPOINT", TStatementKind::Savepoint, 0, 56},
};

// Oracle sorts NULL above every value, SQLite below: each sort key of an
// order by that does not place its NULLs itself gets Oracle's placement,
// last ascending and first descending. The key's last token, and what to
// write after it.
std::map<std::size_t, const char*> NullPlacements(const std::vector<TToken>& tokens) {
  std::map<std::size_t, const char*> after;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!tokens[i].Is("ORDER") || !tokens[i + 1].Is("BY")) continue;
    int depth = 0;
    bool placed = false;
    for (std::size_t k = i + 2, start = k;; ++k) {
      const bool ends =
          k >= tokens.size() ||
          (depth == 0 &&
           (tokens[k].IsSymbol(")") || tokens[k].IsSymbol(",") || tokens[k].IsSymbol(";") ||
            tokens[k].Is("FOR") || tokens[k].Is("UNION") || tokens[k].Is("MINUS") ||
            tokens[k].Is("INTERSECT") || tokens[k].Is("OFFSET") || tokens[k].Is("FETCH")));
      if (ends) {
        if (k > start && !placed)
          after[k - 1] = tokens[k - 1].Is("DESC") ? "NULLS FIRST" : "NULLS LAST";
        if (k >= tokens.size() || !tokens[k].IsSymbol(",")) break;
        start = k + 1;
        placed = false;
        continue;
      }
      if (tokens[k].IsSymbol("(")) ++depth;
      if (tokens[k].IsSymbol(")")) --depth;
      if (depth == 0 && tokens[k].Is("NULLS")) placed = true;
    }
  }
  return after;
}

}  // namespace

std::vector<TToken> Tokenize(const std::string& text) {
  std::vector<TToken> tokens;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else if (c == '\'') {
      std::string value;
      std::size_t j = i + 1;
      for (; j < n; ++j) {
        if (text[j] == '\'') {
          if (j + 1 < n && text[j + 1] == '\'') {
            value += '\'';
            ++j;
          } else
            break;
        } else
          value += text[j];
      }
      tokens.push_back({TToken::TKind::String, value, value, i});
      i = std::min(j + 1, n);
    } else if (c == '"') {
      const std::size_t end = text.find('"', i + 1);
      const std::string name = text.substr(i + 1, (end == std::string::npos ? n : end) - i - 1);
      tokens.push_back({TToken::TKind::Quoted, name, name, i});
      i = end == std::string::npos ? n : end + 1;
    } else if (c == ':' && i + 1 < n && (IsWordChar(text[i + 1]) || text[i + 1] == '"')) {
      std::size_t j = i + 1;
      std::string name;
      if (text[j] == '"') {
        const std::size_t end = text.find('"', j + 1);
        name = text.substr(j + 1, (end == std::string::npos ? n : end) - j - 1);
        j = end == std::string::npos ? n : end + 1;
      } else {
        while (j < n && IsWordChar(text[j])) ++j;
        name = UpperCase(text.substr(i + 1, j - i - 1));
      }
      tokens.push_back({TToken::TKind::Bind, text.substr(i, j - i), name, i});
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      std::size_t j = i;
      while (j < n && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
      if (j < n && (text[j] == 'e' || text[j] == 'E')) {
        ++j;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      }
      tokens.push_back({TToken::TKind::Number, text.substr(i, j - i), text.substr(i, j - i), i});
      i = j;
    } else if (IsWordChar(c)) {
      std::size_t j = i;
      while (j < n && IsWordChar(text[j])) ++j;
      const std::string word = text.substr(i, j - i);
      tokens.push_back({TToken::TKind::Word, word, UpperCase(word), i});
      i = j;
    } else {
      static const char* const kPairs[] = {"||", "<>", "!=", "<=", ">=", ":="};
      std::string symbol(1, c);
      for (const char* pair : kPairs)
        if (text.compare(i, 2, pair) == 0) symbol = pair;
      tokens.push_back({TToken::TKind::Symbol, symbol, symbol, i});
      i += symbol.size();
    }
  }
  return tokens;
}

std::string QuoteLiteral(const std::string& text) {
  std::string result = "'";
  for (char c : text) {
    result += c;
    if (c == '\'') result += '\'';
  }
  return result + "'";
}

std::size_t TTranslation::OriginalOffset(std::size_t translated) const {
  std::size_t original = 0;
  for (const auto& [at, from] : offsets) {
    if (at > translated) break;
    original = from;
  }
  return original;
}

// The expressions of a returning clause from `from` on, split at commas
// outside parentheses, and the binds after its "into".
static void ReadReturning(const std::string& text, const std::vector<TToken>& tokens,
                          std::size_t from, TTranslation& result) {
  int depth = 0;
  std::size_t start = from, i = from;
  for (; i < tokens.size(); ++i) {
    if (tokens[i].IsSymbol("(")) ++depth;
    if (tokens[i].IsSymbol(")")) --depth;
    const bool into = depth == 0 && tokens[i].Is("INTO");
    if (depth == 0 && (into || tokens[i].IsSymbol(","))) {
      if (i > start)
        result.returning.push_back(
            text.substr(tokens[start].offset, tokens[i].offset - tokens[start].offset));
      start = i + 1;
    }
    if (into) break;
  }
  for (++i; i < tokens.size(); ++i)
    if (tokens[i].kind == TToken::TKind::Bind) {
      result.returning_into.push_back(tokens[i].upper);
      if (std::find(result.placeholders.begin(), result.placeholders.end(), tokens[i].upper) ==
          result.placeholders.end())
        result.placeholders.push_back(tokens[i].upper);
    }
}

namespace {

// The row limit, "[OFFSET m ROW[S]] [FETCH FIRST|NEXT [n] ROW[S] ONLY]",
// as SQLite's "LIMIT n OFFSET m", emitted in its place. Returns the token
// after the clauses, or `i` when they are not written so (a bound count,
// WITH TIES and PERCENT are not modelled and stay as written, for SQLite
// to refuse).
template <class Emit>
std::size_t RowLimit(const std::vector<TToken>& tokens, std::size_t i, Emit emit) {
  const auto count_at = [&](std::size_t k) {
    return k < tokens.size() && tokens[k].kind == TToken::TKind::Number;
  };
  const auto rows_at = [&](std::size_t k) {
    return k < tokens.size() && (tokens[k].Is("ROW") || tokens[k].Is("ROWS"));
  };
  std::size_t k = i;
  // No FETCH: every row after the offset (SQLite's -1 would read as a
  // subtraction to the arithmetic rewrite after this).
  std::string offset, limit = "9223372036854775807";
  if (tokens[k].Is("OFFSET")) {
    if (!count_at(k + 1) || !rows_at(k + 2)) return i;
    offset = tokens[k + 1].text;
    k += 3;
  }
  if (k < tokens.size() && tokens[k].Is("FETCH")) {
    if (k + 1 >= tokens.size() || !(tokens[k + 1].Is("FIRST") || tokens[k + 1].Is("NEXT")))
      return i;
    std::size_t c = k + 2;
    limit = "1";
    if (count_at(c)) limit = tokens[c++].text;
    if (!rows_at(c) || c + 1 >= tokens.size() || !tokens[c + 1].Is("ONLY")) return i;
    k = c + 2;
  }
  if (k == i) return i;
  emit("LIMIT " + limit + (offset.empty() ? "" : " OFFSET " + offset), tokens[i].offset);
  return k;
}

// The steps of a translation: the statement's kind read from its first
// words (the translation ends there for all but queries and DML), then each
// token rewritten into SQLite's dialect.
class TTranslator {
 public:
  TTranslator(const std::string& text, const TSqlContext& context)
      : text_(text), context_(context), tokens_(Tokenize(text)) {}

  TTranslation Run() {
    if (tokens_.empty()) return result_;
    if (Classify()) return result_;
    if (result_.kind == TStatementKind::Dml) {
      std::size_t table = 1;
      const TToken& first = tokens_[0];
      if (first.Is("INSERT") || (first.Is("DELETE") && WordAt(1) == "FROM")) table = 2;
      result_.target = ObjectNameAt(table);
    }
    Rewrite();
    RewriteArithmetic(result_);
    return result_;
  }

 private:
  std::string WordAt(std::size_t i) const {
    return i < tokens_.size() && tokens_[i].kind == TToken::TKind::Word ? tokens_[i].upper : "";
  }
  std::string NameAt(std::size_t i) const {
    if (i >= tokens_.size()) return "";
    if (tokens_[i].kind == TToken::TKind::Quoted) return tokens_[i].text;
    return WordAt(i);
  }
  // An object name, owner-qualified or not: the name without its owner.
  std::string ObjectNameAt(std::size_t i) const {
    if (i + 2 < tokens_.size() && tokens_[i + 1].IsSymbol(".")) return NameAt(i + 2);
    return NameAt(i);
  }
  void Emit(const std::string& piece, std::size_t original) {
    std::string& out = result_.sql;
    if (!out.empty()) out += ' ';
    result_.offsets.emplace_back(out.size(), original);
    out += piece;
  }
  void NotePlaceholder(const std::string& name) {
    if (std::find(result_.placeholders.begin(), result_.placeholders.end(), name) ==
        result_.placeholders.end())
      result_.placeholders.push_back(name);
  }

  // The statement's kind and codes; true when nothing more is translated.
  bool Classify() {
    const TToken& first = tokens_[0];
    for (const TKindRow& row : kKinds)
      if (first.Is(row.first)) {
        result_.kind = row.kind;
        result_.stmt_type = row.stmt_type;
        result_.function_code = row.function_code;
      }
    if (first.Is("ROLLBACK")) {
      result_.function_code = 55;
      std::size_t i = 1;
      if (WordAt(i) == "WORK") ++i;
      if (WordAt(i) == "TO") {
        ++i;
        if (WordAt(i) == "SAVEPOINT") ++i;
        result_.kind = TStatementKind::RollbackTo;
        result_.name = NameAt(i);
      } else {
        result_.kind = TStatementKind::Rollback;
      }
      return true;
    }
    if (first.Is("CREATE") || first.Is("DROP")) {
      const bool create = first.Is("CREATE");
      result_.stmt_type = create ? 5 : 6;
      const std::string what = WordAt(1);
      result_.name = ObjectNameAt(2);
      if (what == "TABLE") {
        result_.kind = create ? TStatementKind::CreateTable : TStatementKind::DropTable;
        result_.function_code = create ? 1 : 12;
      } else if (what == "SEQUENCE") {
        result_.kind = create ? TStatementKind::CreateSequence : TStatementKind::DropSequence;
        result_.function_code = create ? 13 : 16;
      }
      return true;
    }
    if (first.Is("ALTER")) result_.stmt_type = 7;
    if (result_.kind == TStatementKind::Savepoint) result_.name = NameAt(1);
    if (result_.kind == TStatementKind::Query || result_.kind == TStatementKind::Dml) return false;
    // Bind names still count for the checks of a bind by name.
    for (const TToken& token : tokens_)
      if (token.kind == TToken::TKind::Bind) NotePlaceholder(token.upper);
    return true;
  }

  void Rewrite() {
    const std::map<std::size_t, const char*> null_placements = NullPlacements(tokens_);
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      const TToken& t = tokens_[i];
      switch (t.kind) {
        case TToken::TKind::String:
          // Oracle has no empty text: '' is NULL.
          Emit(t.text.empty() ? "NULL" : QuoteLiteral(t.text), t.offset);
          break;
        case TToken::TKind::Quoted:
          Emit("\"" + t.text + "\"", t.offset);
          break;
        case TToken::TKind::Bind:
          NotePlaceholder(t.upper);
          Emit(":" + t.upper, t.offset);
          break;
        case TToken::TKind::Word:
          i = RewriteWord(i);
          break;
        default:
          Emit(t.text, t.offset);
          break;
      }
      if (const auto placement = null_placements.find(i); placement != null_placements.end())
        Emit(placement->second, tokens_[i].offset);
    }
  }

  // Rewrites the word at `i` and what belongs to it; answers the index of
  // the last token it took (the end of the text when the rest is read).
  std::size_t RewriteWord(std::size_t i) {
    const TToken& t = tokens_[i];
    const bool after_dot = i > 0 && tokens_[i - 1].IsSymbol(".");
    const bool before_dot = i + 1 < tokens_.size() && tokens_[i + 1].IsSymbol(".");
    const bool before_paren = i + 1 < tokens_.size() && tokens_[i + 1].IsSymbol("(");
    if (!after_dot && before_dot && context_.is_schema && context_.is_schema(t.upper) &&
        i + 2 < tokens_.size() && tokens_[i + 2].kind != TToken::TKind::Symbol)
      return i + 1;  // the owner and its dot: SQLite holds every schema's tables in one
    if (before_dot && i + 2 < tokens_.size() &&
        (tokens_[i + 2].Is("NEXTVAL") || tokens_[i + 2].Is("CURRVAL"))) {
      Emit("STANDIN_" + tokens_[i + 2].upper + "(" + QuoteLiteral(t.upper) + ")", t.offset);
      return i + 2;
    }
    if (!after_dot && !before_dot && !before_paren && t.upper == "SYSDATE") {
      Emit("STANDIN_SYSDATE()", t.offset);
      return i;
    }
    if (!after_dot && !before_dot && !before_paren && t.upper == "USER") {
      Emit(QuoteLiteral(context_.user), t.offset);
      return i;
    }
    if (t.upper == "FOR" && WordAt(i + 1) == "UPDATE" && result_.kind == TStatementKind::Query) {
      // The row locks are the model's; SQLite takes none for a select.
      result_.for_update = true;
      std::size_t j = i + 2;
      if (WordAt(j) == "OF")
        for (j += 1; j < tokens_.size() && !tokens_[j].Is("NOWAIT"); ++j) {
        }
      result_.nowait = j < tokens_.size() && tokens_[j].Is("NOWAIT");
      return tokens_.size();
    }
    if (result_.kind == TStatementKind::Query && !after_dot && !before_dot &&
        (t.upper == "OFFSET" || t.upper == "FETCH")) {
      const auto emit = [this](const std::string& piece, std::size_t original) {
        Emit(piece, original);
      };
      if (const std::size_t next = RowLimit(tokens_, i, emit); next != i) return next - 1;
    }
    if (t.upper == "RETURNING" && result_.kind == TStatementKind::Dml) {
      ReadReturning(text_, tokens_, i + 1, result_);
      return tokens_.size();
    }
    Emit(t.text, t.offset);
    return i;
  }

  const std::string& text_;
  const TSqlContext& context_;
  const std::vector<TToken> tokens_;
  TTranslation result_;
};

}  // namespace

TTranslation TranslateSql(const std::string& text, const TSqlContext& context) {
  return TTranslator(text, context).Run();
}

}  // namespace Standin
