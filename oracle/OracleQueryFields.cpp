// oracle/OracleQueryFields.cpp
//
// Reading a TOracleQuery's fetched row: the fields by index or name, their
// sizes and nulls, their values as variants, strings, integers, floats and
// dates, LONG values read whole or in parts (both generations), and the
// current row's ROWID as text.
#include <cmath>
#include <cstring>

#include "oracle/OciConstants.h"
#include "oracle/OciHandle.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleQueryCodes.h"
#include "oracle/OracleText.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"

using namespace OracleQueryCodes;

namespace {

// What the older generation reads of a LONG in one call.
constexpr Integer kOci7LongCall = 64000;

}  // namespace

// ---------------------------------------------------------------------------
// Fields

TFieldData* TOracleQuery::FieldAt(Integer Index) const {
  if (Index < 0 || Index >= fields_.Count())
    throw Exception("Field " + IntToStr(Index) + " does not exist");
  return static_cast<TFieldData*>(fields_.Items(Index));
}

Integer TOracleQuery::FieldIndex(const String& Name) const {
  for (Integer i = 0; i < fields_.Count(); ++i)
    if (AnsiSameText(FieldAt(i)->Name, Name)) return i;
  return -1;
}

Integer TOracleQuery::NamedField(const String& Name) const {
  const Integer index = FieldIndex(Name);
  if (index < 0) throw Exception("Field " + Name + " does not exist");
  return index;
}

Integer TOracleQuery::FieldSize(Integer Index) const {
  const TFieldData* field = FieldAt(Index);
  return field->ExternalType == Oracle::otString ? field->Size - 1 : 0;
}

Integer TOracleQuery::CurrentRow() const {
  if (eof_) throw Exception("You cannot access field data beyond Eof");
  return current_row_;
}

bool TOracleQuery::FieldIsNull(Integer Index) const {
  const TFieldData* field = FieldAt(Index);
  if (field->ExternalType == Oracle::otObject) {
    // The instance's own indicator, the first of its indicator struct.
    const void* indicator = field->RowObjectIndicator(CurrentRow());
    sb2 own = -1;
    if (indicator) std::memcpy(&own, indicator, sizeof own);
    return own != 0;
  }
  return field->Indicators[std::size_t(CurrentRow())] == -1;
}

namespace {

const Byte* RowData(const TFieldData* field, Integer row) {
  return field->Data.data() + std::size_t(row) * std::size_t(field->Size);
}

Integer RowInteger(const TFieldData* field, Integer row) {
  Integer value = 0;
  std::memcpy(&value, RowData(field, row), sizeof value);
  return value;
}

double RowFloat(const TFieldData* field, Integer row) {
  double value = 0;
  std::memcpy(&value, RowData(field, row), sizeof value);
  return value;
}

TDateTime RowDate(const TFieldData* field, Integer row) {
  Byte bytes[7];
  std::memcpy(bytes, RowData(field, row), sizeof bytes);
  TDateTime value = 0;
  Oracle::OracleDateToDateTime(bytes, value);
  return value;
}

String RowText(const TFieldData* field, Integer row) {
  const char* text = reinterpret_cast<const char*>(RowData(field, row));
  return String(text, strnlen(text, std::size_t(field->Size)));
}

}  // namespace

Variant TOracleQuery::Field(Integer Index) const {
  const TFieldData* field = FieldAt(Index);
  const Integer row = CurrentRow();
  // Objects, REFs and cursors have no value of their own: ObjField,
  // RefField and CursorField read them.
  if (field->Indicators[std::size_t(row)] == -1 || field->ExternalType == Oracle::otObject ||
      field->ExternalType == Oracle::otReference || field->ExternalType == Oracle::otCursor)
    return session_ && session_->NullValue() == nvNull ? Null() : Unassigned();
  if (IsLong(field->ExternalType)) return LongField(Index);
  if (Oracle::IsLobType(field->ExternalType)) return LobValue(field);
  const Integer length = field->Lengths[std::size_t(row)];
  Variant value;
  Oracle::OracleValueToVariant(RowData(field, row), field->ExternalType,
                               length > 0 ? length : field->Size, value, session_);
  return value;
}

String TOracleQuery::FieldAsString(Integer Index) const {
  const TFieldData* field = FieldAt(Index);
  if (FieldIsNull(Index)) return String();
  const Integer row = current_row_;
  switch (field->ExternalType) {
    case Oracle::otInteger:
      return IntToStr(RowInteger(field, row));
    case Oracle::otFloat:
      return FloatToStr(RowFloat(field, row));
    case Oracle::otString:
      return Oracle::AdjustCRLF(RowText(field, row), session_);
    case Oracle::otDate: {
      const TDateTime value = RowDate(field, row);
      return FormatDateTime(value == std::trunc(value) ? "ddddd" : "ddddd tt", value);
    }
    default:
      throw Exception("Cannot convert field " + field->Name + " to a String");
  }
}

Integer TOracleQuery::FieldAsInteger(Integer Index) const {
  const TFieldData* field = FieldAt(Index);
  if (FieldIsNull(Index)) return 0;
  const Integer row = current_row_;
  switch (field->ExternalType) {
    case Oracle::otInteger:
      return RowInteger(field, row);
    case Oracle::otFloat:
      return Integer(std::trunc(RowFloat(field, row)));
    case Oracle::otDate:
      return Integer(std::trunc(double(RowDate(field, row))));
    case Oracle::otString:
      return StrToInt(RowText(field, row));
    default:
      throw Exception("Cannot convert field " + field->Name + " to an Integer");
  }
}

double TOracleQuery::FieldAsFloat(Integer Index) const {
  const TFieldData* field = FieldAt(Index);
  if (FieldIsNull(Index)) return 0;
  const Integer row = current_row_;
  switch (field->ExternalType) {
    case Oracle::otInteger:
      return RowInteger(field, row);
    case Oracle::otFloat:
      return RowFloat(field, row);
    case Oracle::otDate:
      return double(RowDate(field, row));
    case Oracle::otString:
      return StrToFloat(RowText(field, row));
    default:
      throw Exception("Cannot convert field " + field->Name + " to a Float");
  }
}

TDateTime TOracleQuery::FieldAsDate(Integer Index) const {
  const TFieldData* field = FieldAt(Index);
  if (FieldIsNull(Index)) return 0;
  const Integer row = current_row_;
  switch (field->ExternalType) {
    case Oracle::otInteger:
      return TDateTime(RowInteger(field, row));
    case Oracle::otFloat:
      return TDateTime(RowFloat(field, row));
    case Oracle::otDate:
      return RowDate(field, row);
    case Oracle::otString:
      return StrToDateTime(RowText(field, row));
    default:
      throw Exception("Cannot convert field " + field->Name + " to a Date");
  }
}

// ---------------------------------------------------------------------------
// LONG values and ROWIDs

Integer TOracleQuery::ReadLong7(const TFieldData* field, Integer index, Byte* buffer,
                                Integer length, Integer offset) const {
  const Integer row = CurrentRow();
  // The first bytes came with the row.
  const Integer fetched = std::min<Integer>(field->Lengths[std::size_t(row)], field->Size);
  Integer copied = 0;
  if (offset < fetched) {
    copied = std::min(length, fetched - offset);
    std::memcpy(
        buffer,
        field->Data.data() + std::size_t(row) * std::size_t(field->Size) + std::size_t(offset),
        std::size_t(copied));
  }
  // A full define buffer means there may be more: the client reads it.
  if (copied == length || fetched < field->Size) return copied;
  session_->EnterCall(false);
  const ub4 rows = cda_.rpc;
  ub4 read = 0;
  const sword status =
      OracleCI::oflng(&cda_, sword(index + 1), buffer + copied, sb4(length - copied),
                      sword(field->ExternalType), &read, sb4(offset + copied));
  cda_.rpc = rows;
  session_->CheckStatus(status);
  if (status != 0) session_->RaiseCallError(Integer(cda_.rc), false);
  session_->LeaveCall(false);
  return copied + std::min(Integer(read), length - copied);
}

Integer TOracleQuery::GetLongField(Integer Index, void* Buffer, Integer Length,
                                   Integer Offset) const {
  const TFieldData* field = FieldAt(Index);
  if (!IsLong(field->ExternalType)) throw Exception("Field " + IntToStr(Index) + " is not a Long");
  if (Length <= 0 || Offset < 0) return 0;
  auto* out = static_cast<Byte*>(Buffer);
  if (!Oci8()) {
    // The client reads at most so much in one call.
    Integer done = 0;
    while (done < Length) {
      const Integer part = std::min(kOci7LongCall, Length - done);
      const Integer read = ReadLong7(field, Index, out + done, part, Offset + done);
      done += read;
      if (read < part) break;
    }
    return done;
  }
  CurrentRow();
  Integer copied = 0, at = 0;
  for (Integer i = 0; i < field->LongPieces.Count() && copied < Length; ++i) {
    const auto* piece = static_cast<const TLongPiece*>(field->LongPieces.Items(i));
    const Integer used = std::min(Integer(piece->Length), piece->Size());
    if (Offset < at + used) {
      const Integer from = std::max(Offset - at, 0);
      const Integer count = std::min(used - from, Length - copied);
      std::memcpy(out + copied, piece->Buffer() + from, std::size_t(count));
      copied += count;
    }
    at += used;
  }
  return copied;
}

Variant TOracleQuery::LongField(Integer Index) const {
  const TFieldData* field = FieldAt(Index);
  std::vector<Byte> bytes;
  if (Oci8()) {
    bytes.resize(std::size_t(field->LongSize()));
    bytes.resize(std::size_t(GetLongField(Index, bytes.data(), Integer(bytes.size()), 0)));
  } else {
    // Growing reads until one comes back short.
    Integer piece = kFirstLongPiece;
    for (;;) {
      const std::size_t at = bytes.size();
      bytes.resize(at + std::size_t(piece));
      const Integer read = GetLongField(Index, bytes.data() + at, piece, Integer(at));
      bytes.resize(at + std::size_t(read));
      if (read < piece) break;
      if (piece < kLongPieceLimit) piece = std::min(piece * 2, kLongPieceLimit);
    }
  }
  if (field->ExternalType == kDbLongRaw) return VarByteArray(bytes.data(), bytes.size());
  return Oracle::AdjustCRLF(String(bytes.begin(), bytes.end()), session_);
}

namespace {

// Room for any ROWID's text (an extended one takes 18 characters, a
// universal one more).
constexpr std::size_t kRowidTextBuffer = 4001;

// Six bits per digit, most significant first.
String RowidDigits(std::uint32_t value, int digits) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  String text(std::size_t(digits), 'A');
  for (int i = digits - 1; i >= 0; --i) {
    text[std::size_t(i)] = kDigits[value & 63];
    value >>= 6;
  }
  return text;
}

std::uint32_t BigEndian(const ub1* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

String TOracleQuery::RowId() {
  NeedSession();
  std::uint32_t object = 0, file = 0, block = 0, row = 0;
  if (Oci8()) {
    if (!stmt_) throw Exception("The query has not run");
    session_->EnterCall(false);
    if (!Succeeded(OracleCI::OCIAttrGet(stmt_, kHtypeStmt, rowid_, nullptr, kAttrRowid, error_)))
      Fail(false);
    // The descriptor's layout is the client's own: a client that converts
    // it to text is asked for the text.
    if (OracleCI::RowidToCharPresent) {
      OraText text[kRowidTextBuffer];
      ub2 length = sizeof text;
      if (!Succeeded(
              OracleCI::OCIRowidToChar(static_cast<OCIRowid*>(rowid_), text, &length, error_)))
        Fail(false);
      session_->LeaveCall(false);
      return String(reinterpret_cast<const char*>(text),
                    std::min<std::size_t>(length, sizeof text));
    }
    // Clients without the conversion lay it out in 16 bytes: 13 bytes (a
    // kind byte, then the four numbers most significant byte first) in 8.1,
    // four 32-bit numbers before.
    ub1 image[16];
    std::memcpy(image, rowid_, sizeof image);
    session_->LeaveCall(false);
    if (OracleCI::OCI81Present) {
      object = BigEndian(image + 1, 4);
      file = BigEndian(image + 5, 2);
      block = BigEndian(image + 7, 4);
      row = BigEndian(image + 11, 2);
    } else {
      std::uint32_t values[4];
      std::memcpy(values, image, sizeof values);
      object = values[0];
      file = values[1];
      block = values[2];
      row = values[3];
    }
  } else {
    object = cda_.rid.rd.rcs4;
    file = cda_.rid.rd.rcs5;
    block = cda_.rid.rcs7;
    row = cda_.rid.rcs8;
  }
  if (object != 0)
    return RowidDigits(object, 6) + RowidDigits(file, 3) + RowidDigits(block, 6) +
           RowidDigits(row, 3);
  return Format("%8.8x.%4.4x.%4.4x", Integer(block), Integer(row), Integer(file));
}
