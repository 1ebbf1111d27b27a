// app/StoredValues.cpp
#include "app/StoredValues.h"

#include <cstring>
#include <vector>

#include "memtable/LengthBuffer.h"
#include "memtable/MemTable.h"
#include "memtable/Record.h"
#include "platform/data/Field.h"

bool ReadsInPlace(const TvomCommon& store, const TField* field) {
  if (field == nullptr || field->FieldNo() < 1) return false;
  const Byte flags = store.FieldFlags(field->FieldNo());
  if (!(flags & mtffIndirect)) return true;
  // A text in a buffer of its own is its bytes there, unless the table's
  // handler packed them.
  const TFieldType type = field->DataType();
  if (type != ftString && type != ftFixedChar) return false;
  if (!(flags & mtffCompressed)) return true;
  const auto* table = dynamic_cast<const TvomCustomMemTable*>(field->DataSet());
  return table != nullptr && !table->OnDecompressField;
}

namespace {

// The bytes of the value of `field` in `record` (a stored record), up to the
// field's size; the text's terminator may follow inside. Null: nullptr.
const char* StoredBytes(const TvomCommon& store, const TvomRecord* record, const TField* field,
                        std::size_t& size) {
  const Byte* at = store.FieldPointer(record, field);
  if (at == nullptr || at[0] == 0) return nullptr;
  const Integer no = field->FieldNo();
  if (!(store.FieldFlags(no) & mtffIndirect)) {
    size = static_cast<std::size_t>(store.FieldStorageSize(no));
    return reinterpret_cast<const char*>(at + 1);
  }
  const Byte* buffer = IndirectBuffer(at);
  if (buffer == nullptr) return nullptr;
  size = static_cast<std::size_t>(
      std::max(Integer{0}, std::min(LengthBufferSize(buffer), field->DataSize())));
  return reinterpret_cast<const char*>(LengthBufferData(buffer));
}

}  // namespace

std::string_view StoredText(const TvomCommon& store, const TvomRecord* record,
                            const TField* field) {
  std::size_t size = 0;
  const char* text = StoredBytes(store, record, field, size);
  if (text == nullptr) return {};
  return {text, strnlen(text, size)};
}

bool StoredInteger(const TvomCommon& store, const TvomRecord* record, const TField* field,
                   Integer& value) {
  const Byte* at = store.FieldPointer(record, field);
  if (at == nullptr || at[0] == 0) return false;
  value = ReadValue<Integer>(at + 1);
  return true;
}

void CopyStoredValue(const TvomCommon& store, const TvomRecord* record, const TField* from,
                     TField* to) {
  std::size_t size = 0;
  const char* bytes = StoredBytes(store, record, from, size);
  if (bytes == nullptr) {
    to->Clear();
    return;
  }
  if (!(store.FieldFlags(from->FieldNo()) & mtffIndirect)) {
    to->SetData(bytes);
    return;
  }
  // SetData takes the field's whole native size: a text held at its length
  // is padded with zeros.
  std::vector<char> value(static_cast<std::size_t>(to->DataSize()) + 1, '\0');
  std::memcpy(value.data(), bytes, std::min(size, value.size() - 1));
  to->SetData(value.data());
}
