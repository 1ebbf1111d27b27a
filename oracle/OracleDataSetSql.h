// oracle/OracleDataSetSql.h
//
// What the Oracle dataset reads from its own SQL text. Every rule reads the
// outer query only: brackets (sub-queries, function calls) and quoted text
// are stepped over, so that a FROM or WHERE inside a scalar sub-query or a
// literal is never taken for the outer one. Comments are removed first.
#pragma once

#include "platform/rtl/Types.h"

namespace OracleDataSetSql {

// The table a query's DML addresses: the first name of the outer query's
// FROM clause, upper-cased, without double quotes. Brackets and quoted
// literals are skipped while looking for the outer FROM, so a sub-query in
// the select list does not count; a sub-query as the first item of the
// FROM clause is passed over and the next FROM inside the rest of the text
// gives the name. Empty when there is no FROM.
String UpdatingTableName(const String& SQL);
// The alias of that table in the outer FROM clause: the word after the
// table name, separated from it by blanks only, unless it is a keyword
// that may follow a table (a clause, a join, a set operator or the row
// limit); else the table name itself.
String TableAlias(const String& SQL, const String& TableName);
// The expression that gives the outer select list's column `FieldName`
// (the name the server gives it, upper-cased unless quoted), as a
// condition must name it: the expression in front of an alias, since the
// server takes no select-list alias in WHERE or HAVING; a column that only
// "alias.*" brings, qualified with that alias, since another table of the
// join may have one of the same name. Empty when the list does not tell.
String SelectListExpression(const String& SQL, const String& FieldName);
// The constraint name in a server message of error 1, 2290, 2291 or 2292:
// the text after the first "." inside the brackets that hold one ("ORA-
// 02290: check constraint (SCOTT.CK_PRICE) violated" gives "CK_PRICE").
// Empty when the message holds none.
String ConstraintNameOf(const String& ServerMsg);
// The statement that counts the rows of `SQL`: "select count(*) from (",
// the text before the outer WHERE or HAVING, the condition and ")", without
// the ORDER BY or FOR tail. A query that limits its rows (OFFSET, FETCH
// FIRST or NEXT) keeps its order and limit, and loses only FOR UPDATE.
String CountStatement(const String& SQL);

// A select statement cut where conditions are added to it: Head before the
// outer WHERE (or HAVING), Condition after it up to the end of that clause,
// and Tail from there on. Keyword is "having" for a statement with an outer
// GROUP BY, else "where"; Condition is empty when the statement has no such
// clause, and Head then runs up to where the clause would begin. A WHERE
// clause ends at a hierarchy (START WITH, CONNECT BY), which the server
// takes only after it; both clauses end at the tail: ORDER BY, the row
// limit (OFFSET, FETCH FIRST or NEXT) or FOR UPDATE. Comments are removed;
// each part is trimmed. Only the outer query counts: a GROUP BY, WHERE,
// ORDER BY or FOR inside brackets or quotes is part of the text around it.
// Hierarchy is the part of Tail a WHERE clause ends at that is no tail of
// ORDER BY, row limit or FOR UPDATE: the START WITH / CONNECT BY clauses,
// which a statement built on the query's rows must keep.
struct TSelectParts {
  String Head, Condition, Keyword, Tail, Hierarchy;
};
TSelectParts SplitSelectStatement(const String& SQL);

}  // namespace OracleDataSetSql
