// oracle/OracleDataSetQBE.cpp
//
// Query by example: entering and leaving the mode, the conditions typed
// turned into the SQL text, and the handler that colours the data-aware
// controls while the mode lasts (oracle/ui/OracleQBEColors.cpp).
#include <algorithm>
#include <cmath>

#include "oracle/OracleDataSet.h"
#include "oracle/OracleDataSetSql.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/Unicode.h"

namespace {

const char* const kQBEMarker = TOracleDataSet::QBEMarker;

bool IsDateType(TFieldType type) {
  return type == ftDate || type == ftTime || type == ftDateTime;
}

bool HasNoTime(TDateTime value) {
  return double(value) == std::floor(double(value));
}

// Whether a character's upper and lower case differ.
bool HasCase(const String& c) {
  return AnsiUpperCase(c) != AnsiLowerCase(c);
}

// The condition of a string field: the text as typed, with file wildcards
// made SQL's and the wildcards the field's matching asks for.
String StringCondition(const String& value, const String& column, const TQBEField& qbe,
                       bool fileWildCards) {
  String text = value;
  if (fileWildCards) {
    for (char& c : text) {
      if (c == '*') c = '%';
      if (c == '?') c = '_';
    }
  }
  if ((qbe.MatchStart() || qbe.MatchAnywhere()) && !text.ends_with('%')) text += '%';
  if (qbe.MatchAnywhere() && !text.starts_with('%')) text = '%' + text;
  if (qbe.CaseInsensitive()) return TOracleDataSet::CaseInsensitiveCondition(text, column);
  const bool pattern = text.find_first_of("%_") != String::npos;
  return column + (pattern ? " like " : " = ") + QuotedStr(text);
}

// The column a field's condition compares: its origin, else what the
// select list computes it from, else its name.
String ColumnOf(const TField* field, const String& sql) {
  const String origin = TrimRight(field->Origin());
  if (!origin.empty()) return origin;
  const String expression = OracleDataSetSql::SelectListExpression(sql, Trim(field->FieldName()));
  return expression.empty() ? Trim(field->FieldName()) : expression;
}

}  // namespace

// --- the mode -----------------------------------------------------------------------

void TOracleDataSet::SetQBEMode(bool value) {
  if (value == qbe_mode_) return;
  if (!Active()) {
    qbe_mode_ = value;
    // Controls coloured while the dataset was open in the mode must not
    // keep the colours once the mode is off.
    if (!value) UpdateQBEColors();
    return;
  }
  if (value)
    EnterQBE();
  else
    LeaveQBE(true);
}

bool TOracleDataSet::QBEAllowed(bool Raise) {
  if (qbe_mode_) return true;
  const char* refusal = nullptr;
  if (HasCursorVariable())
    refusal = "QBE mode not supported for cursors";
  else if (cached_updates_ && (UpdatesPending() || State() == dsEdit || State() == dsInsert))
    refusal = "QBE mode not allowed with pending updates";
  else if (MasterUnavailable())
    refusal = "QBE mode not allowed without a master record";
  if (refusal && Raise) throw Exception(refusal);
  return !refusal;
}

void TOracleDataSet::CheckNotQBE() const {
  if (qbe_mode_) throw Exception("Operation not allowed in QBE mode");
}

void TOracleDataSet::EnterQBE() {
  QBEAllowed(true);
  CheckBrowseMode();
  qbe_mode_ = true;
  records_->Clear();
  First();
  Resync({});
  const bool designing = ComponentState().Contains(csDesigning);
  try {
    if (!designing) {
      qbe_field_states_.clear();
      for (TField* field : Fields()) {
        qbe_field_states_.push_back({field, field->ReadOnly(), field->Required()});
        const TQBEField* qbe = qbe_definition_->FindField(field->FieldName());
        field->SetReadOnly(!qbe || !qbe->Enabled());
        field->SetRequired(false);
      }
    }
    Insert();
    if (qbe_definition_->SaveQBEValues()) {
      for (TField* field : Fields()) {
        const TQBEField* qbe = qbe_definition_->FindField(field->FieldName());
        if (!qbe || !qbe->Enabled() || VarIsNull(qbe->Value()) || VarIsEmpty(qbe->Value()))
          continue;
        try {
          field->SetValue(qbe->Value());
        } catch (const Exception&) {
          // A value the field no longer takes (its type changed with the
          // SQL) is not offered.
        }
      }
    }
  } catch (...) {
    // The dataset stays open, out of the mode, as if it had not been asked.
    RestoreQBEFieldStates();
    Cancel();
    qbe_mode_ = false;
    throw;
  }
  if (BeforeQBE) BeforeQBE(this);
  UpdateQBEColors();
}

void TOracleDataSet::LeaveQBE(bool Cancel) {
  bool requery = true;
  if (Cancel && OnCancelQBE) OnCancelQBE(this, requery);
  if (!ComponentState().Contains(csDesigning)) RestoreQBEFieldStates();
  TDataSet::Cancel();
  qbe_mode_ = false;
  // Outside the mode the controls look as they always do, whether the
  // conditions were run or thrown away.
  UpdateQBEColors();
  DataEvent(deDataSetChange, 0);
  if (requery) Refresh();
}

void TOracleDataSet::ExecuteQBE() {
  CheckActive();
  if (!qbe_mode_) throw Exception("Not in QBE mode");
  PrepareQBEQuery();
  LeaveQBE(false);
}

void TOracleDataSet::PrepareQBEQuery() {
  if (State() == dsInsert) UpdateRecord();
  SaveQBEValues();
  BuildQBEQuery();
}

void TOracleDataSet::RestoreQBEFieldStates() {
  for (const TQBEFieldState& state : qbe_field_states_) {
    state.Field->SetReadOnly(state.ReadOnly);
    state.Field->SetRequired(state.Required);
  }
  qbe_field_states_.clear();
}

void TOracleDataSet::DoBeforeCancel() {
  if (!qbe_mode_) TDataSet::DoBeforeCancel();
}

void TOracleDataSet::DoAfterCancel() {
  if (!qbe_mode_) TDataSet::DoAfterCancel();
}

// --- the conditions -----------------------------------------------------------------

void TOracleDataSet::SaveQBEValues() {
  for (TField* field : Fields()) {
    if (field->IsBlob()) continue;
    if (TQBEField* qbe = qbe_definition_->FindField(field->FieldName()))
      qbe->SetValue(field->Value());
  }
}

void TOracleDataSet::BuildQBEQuery() {
  RemoveQBEModification();
  qbe_saved_sql_ = main_query_->SQL()->Text();
  if (main_query_->FieldCount() == 0) main_query_->Describe();
  const String sql = main_query_->SQLWithSubstitutions();
  const OracleDataSetSql::TSelectParts parts = OracleDataSetSql::SplitSelectStatement(sql);
  String conditions;
  for (TField* field : Fields()) {
    const TQBEField* qbe = qbe_definition_->FindField(field->FieldName());
    if (!qbe || VarIsNull(qbe->Value()) || VarIsEmpty(qbe->Value())) continue;
    const String column = ColumnOf(field, sql);
    const String name = qbe->VariableName();
    String condition;
    if (field->DataType() == ftString) {
      condition = StringCondition(qbe->Value().AsString(), column, *qbe,
                                  qbe_definition_->AllowFileWildCards());
    } else if (IsDateType(field->DataType()) && qbe->WholeDay() &&
               HasNoTime(qbe->Value().AsDateTime())) {
      main_query_->DeclareVariable(name, Oracle::otDate);
      main_query_->SetVariable(name, qbe->Value());
      condition = column + " >= :" + name + " and " + column + " < :" + name + " + 1";
    } else {
      main_query_->DeclareVariable(name, FieldVariableType(field));
      main_query_->SetVariable(name, qbe->Value());
      condition = column + " = :" + name;
    }
    if (!conditions.empty()) conditions += "\r\nand ";
    conditions += condition;
  }
  if (conditions.empty()) return;
  qbe_modified_ = true;
  String text = parts.Head + "\r\n";
  if (!parts.Condition.empty())
    text += parts.Keyword + " (" + parts.Condition + ")\r\nand\r\n(" + conditions + ")";
  else
    text += parts.Keyword + " " + conditions;
  if (!parts.Tail.empty()) text += "\r\n" + parts.Tail;
  main_query_->SQL()->SetText(text + "\r\n" + kQBEMarker);
}

void TOracleDataSet::RemoveQBEModification() {
  qbe_modified_ = false;
  for (Integer i = main_query_->VariableCount() - 1; i >= 0; --i) {
    const String name = main_query_->VariableName(i);
    if (AnsiUpperCase(name).starts_with(":QUELT__QBE")) main_query_->DeleteVariable(name);
  }
  const TStringList* sql = main_query_->SQL();
  if (sql->Count() > 0 && sql->Strings(sql->Count() - 1) == kQBEMarker)
    main_query_->SQL()->SetText(qbe_saved_sql_);
}

String TOracleDataSet::CaseInsensitiveCondition(const String& Text, const String& Column) {
  // Characters, not bytes: a letter outside ASCII is one character.
  std::vector<String> chars;
  for (std::size_t at = 0; at < Text.size();) {
    const std::size_t length = std::max<std::size_t>(Utf8SequenceLength(Text, at), 1);
    chars.push_back(Text.substr(at, length));
    at += length;
  }
  if (chars.empty()) return Column + " = " + QuotedStr(Text);
  if (chars.size() == 1) {
    if (Text == "%" || Text == "_") return Column + " like " + QuotedStr(Text);
    if (HasCase(Text))
      return Column + " in (" + QuotedStr(AnsiUpperCase(Text)) + ", " +
             QuotedStr(AnsiLowerCase(Text)) + ")";
    return Column + " = " + QuotedStr(Text);
  }
  const String op = Text.find_first_of("%_") != String::npos ? " like " : " = ";
  const String l1 = AnsiLowerCase(chars[0]), u1 = AnsiUpperCase(chars[0]);
  const String l2 = AnsiLowerCase(chars[1]), u2 = AnsiUpperCase(chars[1]);
  const bool case1 = HasCase(chars[0]), case2 = HasCase(chars[1]);
  // Two characters are compared whole. A longer text is narrowed by its
  // first two characters in each case, which an index on the column can
  // use, and then compared whole in upper case.
  const bool whole = chars.size() == 2;
  const String compare = whole ? op : " like ";
  const String rest = whole ? "" : "%";
  String result = "(" + Column + compare + QuotedStr(l1 + l2 + rest);
  if (case1) result += " or " + Column + compare + QuotedStr(u1 + l2 + rest);
  if (case2) result += " or " + Column + compare + QuotedStr(l1 + u2 + rest);
  if (case1 && case2) result += " or " + Column + compare + QuotedStr(u1 + u2 + rest);
  result += ")";
  if (!whole) result += " and upper(" + Column + ")" + op + "upper(" + QuotedStr(Text) + ")";
  return result;
}

// --- colours ------------------------------------------------------------------------

namespace {

TOracleDataSet::TQBEColorHandler& QBEColorHandler() {
  static TOracleDataSet::TQBEColorHandler handler;
  return handler;
}

}  // namespace

TOracleDataSet::TQBEColorHandler TOracleDataSet::SetQBEColorHandler(TQBEColorHandler handler) {
  std::swap(QBEColorHandler(), handler);
  return handler;
}

void TOracleDataSet::UpdateQBEColors() {
  if (ComponentState().Contains(csDesigning)) return;
  if (const TQBEColorHandler& handler = QBEColorHandler()) handler(*this);
}
