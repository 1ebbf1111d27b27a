// oracle/standin/StandinLobCharacters.cpp
//
// CLOBs of a client whose character set is multi-byte (UTF-8 in the
// model): offsets, lengths and trims count characters. A read is asked for
// characters and answers with the bytes it put in the buffer; when the
// buffer fills first it answers "need data", and the next read goes on where
// it stopped, as the client's polling reads do. A write takes the bytes of
// whole characters and answers with the characters it wrote.
#include <algorithm>
#include <cstring>

#include "oracle/standin/StandinModel.h"

namespace Standin {
namespace {

bool Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Whether `text` starts and ends on a character's edge.
bool WholeCharacters(const std::string& text) {
  if (text.empty()) return true;
  if (Continuation(text.front())) return false;
  std::size_t lead = text.size() - 1;
  while (Continuation(text[lead])) --lead;
  const auto first = static_cast<unsigned char>(text[lead]);
  const std::size_t length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
  return lead + length == text.size();
}

// The byte after the character that starts at `at`.
std::size_t NextCharacter(const std::string& text, std::size_t at) {
  ++at;
  while (at < text.size() && Continuation(text[at])) ++at;
  return at;
}

}  // namespace

std::size_t CharacterCount(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !Continuation(c); }));
}

std::size_t ByteOfCharacter(const std::string& text, std::size_t index) {
  std::size_t at = 0;
  for (; index > 0; --index) {
    if (at >= text.size()) return text.size() + index;
    at = NextCharacter(text, at);
  }
  return at;
}

bool TModelServer::InCharacters(const TLobHandle* lob) const {
  return lob->lob_type == kSqltClob && character_width_ > 1;
}

sword TModelServer::ReadCharacters(TLobCall& call, const std::string& value, ub4* amtp, ub4 offset,
                                   void* bufp, ub4 bufl) {
  TLobHandle& lob = *call.lob;
  std::size_t start = lob.poll_byte;
  std::size_t wanted = lob.poll_chars;
  if (!lob.polling) {
    start = ByteOfCharacter(value, offset - 1);
    wanted = *amtp;
    if (start >= value.size()) {
      *amtp = 0;
      Fail(call.error, OraError(1403, "no data found"));
      return OCI_NO_DATA;
    }
  }
  lob.polling = false;
  // Whole characters only, as many as asked for and the buffer holds.
  std::size_t end = start, taken = 0;
  while (taken < wanted && end < value.size()) {
    const std::size_t next = NextCharacter(value, end);
    if (next - start > bufl) break;
    end = next;
    ++taken;
  }
  const bool more = taken < wanted && end < value.size();
  if (more && end == start)
    return Fail(call.error, OraError(22925, "buffer too small for a character of the LOB"));
  std::memcpy(bufp, value.data() + start, end - start);
  *amtp = static_cast<ub4>(end - start);
  if (!more) return OCI_SUCCESS;
  lob.polling = true;
  lob.poll_byte = end;
  lob.poll_chars = static_cast<ub4>(wanted - taken);
  return OCI_NEED_DATA;
}

sword TModelServer::WriteCharacters(TLobCall& call, std::string& value, ub4* amtp, ub4 offset,
                                    const void* bufp, ub4 buflen) {
  const std::string text(static_cast<const char*>(bufp), std::min<std::size_t>(*amtp, buflen));
  // A character cut at either end of the bytes is not a character.
  if (!WholeCharacters(text))
    return Fail(call.error, OraError(22925, "the bytes written end inside a character"));
  const std::size_t length = CharacterCount(value);
  // A write beyond the end fills the gap with blanks.
  if (length < offset - 1) value.append(offset - 1 - length, ' ');
  const std::size_t from = ByteOfCharacter(value, offset - 1);
  const std::size_t written = CharacterCount(text);
  const std::size_t to = std::min(ByteOfCharacter(value, offset - 1 + written), value.size());
  value.replace(from, to - from, text);
  if (TOraError e = StoreLob(call.lob, *call.connection, value)) return Fail(call.error, e);
  *amtp = static_cast<ub4>(written);
  return OCI_SUCCESS;
}

}  // namespace Standin
