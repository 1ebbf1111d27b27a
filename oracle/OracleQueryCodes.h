// oracle/OracleQueryCodes.h
//
// The codes that TOracleQuery's steps share across its files: the server's
// column types met by describe and fetch, the sizes of a LONG value's
// pieces, the select statement's code and the "no data found" error. Codes
// that one step alone uses stay beside it.
#pragma once

#include "oracle/OciTypes.h"
#include "platform/rtl/Types.h"

namespace OracleQueryCodes {

// The first piece of a LONG value, and the size pieces stop doubling at.
constexpr Integer kFirstLongPiece = 2000;
constexpr Integer kLongPieceLimit = 32000;

constexpr Integer kNoDataFound = 1403;
constexpr Integer kSelect = 4;

// Server column types the describe step meets.
constexpr ub2 kDbNumber = 2;
constexpr ub2 kDbLong = 8;
constexpr ub2 kDbRowid = 11;
constexpr ub2 kDbDate = 12;
constexpr ub2 kDbRaw = 23;
constexpr ub2 kDbLongRaw = 24;
constexpr ub2 kDbUrowid = 104;
constexpr ub2 kDbMlsLabel = 106;

inline bool IsLong(ub2 type) {
  return type == kDbLong || type == kDbLongRaw;
}

}  // namespace OracleQueryCodes
