// app/FileLists.cpp
#include "app/FileLists.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include "app/StoredValues.h"
#include "memtable/Index.h"
#include "memtable/MemTable.h"
#include "memtable/Record.h"
#include "platform/controls/ListView.h"
#include "platform/data/Field.h"
#include "platform/draw/ShellIcons.h"
#include "platform/files/DirectorySearch.h"
#include "platform/rtl/FileServices.h"
#include "platform/rtl/Locale.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StringUtils.h"

// --- the name pattern -----------------------------------------------------------------------

TNamePattern::TNamePattern(std::string_view pattern) {
  // Only the Turkic languages upper-case ASCII letters otherwise ("i" to
  // "İ"); elsewhere an ASCII name is upper-cased here without asking ICU,
  // which for a catalogue of a million names is most of the search's time.
  const String locale = ProcessCaseLocale();
  const std::string_view language = std::string_view(locale).substr(0, locale.find('_'));
  ascii_fast_ = language != "tr" && language != "az";
  const String upper = AnsiUpperCase(pattern);
  std::string_view rest = upper;
  std::size_t star = rest.find('*');
  first_ = String(rest.substr(0, star));
  while (star != std::string_view::npos) {
    rest.remove_prefix(star + 1);
    star = rest.find('*');
    std::string_view piece = rest.substr(0, star);
    if (!piece.empty()) further_.emplace_back(piece);
  }
}

namespace {

// Whether `upperPiece` occurs in `name` at `at`, `name` compared upper-cased
// in ASCII. A piece byte of 0x80 or above never equals an ASCII letter's.
bool PieceAt(std::string_view name, std::size_t at, std::string_view upperPiece) {
  for (std::size_t i = 0; i < upperPiece.size(); ++i)
    if (AsciiUpper(name[at + i]) != upperPiece[i]) return false;
  return true;
}

bool ContainsPiece(std::string_view name, std::string_view upperPiece) {
  if (upperPiece.size() > name.size()) return false;
  const std::size_t last = name.size() - upperPiece.size();
  for (std::size_t at = 0; at <= last; ++at)
    if (PieceAt(name, at, upperPiece)) return true;
  return false;
}

bool IsAsciiText(std::string_view name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::optional<bool> TNamePattern::MatchesAscii(std::string_view name) const {
  if (first_.empty() && further_.empty()) return true;  // "*": every name
  if (!ascii_fast_ || !IsAsciiText(name)) return std::nullopt;
  if (first_.size() > name.size() || !PieceAt(name, 0, first_)) return false;
  for (const String& piece : further_)
    if (!ContainsPiece(name, piece)) return false;
  return true;
}

bool TNamePattern::Matches(std::string_view name) const {
  if (std::optional<bool> ascii = MatchesAscii(name)) return *ascii;
  return MatchesUpper(AnsiUpperCase(name));
}

bool TNamePattern::MatchesUpper(std::string_view upperName) const {
  if (!upperName.starts_with(first_)) return false;
  for (const String& piece : further_)
    if (upperName.find(piece) == std::string_view::npos) return false;
  return true;
}

// --- column sorting -------------------------------------------------------------------------

String ColumnFieldName(const String& Caption) {
  if (Caption == "Name") return "DirName";
  if (Caption == "Size") return "Filesize";
  if (Caption == "Date created") return "DateCreated";
  return String();
}

void ResetColumnTags(TCustomListView* list) {
  for (Integer i = 0; i < list->Columns()->Count(); ++i) list->Column(i)->SetTag(0);
}

void SortColumn(TCustomListView* list, TListColumn* column, TvomMemTable* table) {
  table->SetSortFields(ColumnFieldName(column->Caption()));
  switch (column->Tag()) {
    case 0:
      table->Sort(mtcoCaseInsensitive);
      ResetColumnTags(list);
      column->SetTag(1);
      break;
    case 1:
      table->Sort(mtcoDescending);
      column->SetTag(2);
      break;
    default:
      table->Sort(mtcoCaseInsensitive);
      column->SetTag(1);
      break;
  }
}

// --- icons ----------------------------------------------------------------------------------

TFileTypeIcons::TFileTypeIcons(const String& folder)
    : folder_(IncludeTrailingPathDelimiter(folder)) {}

std::optional<Integer> TFileTypeIcons::FileIcon(const String& name) {
  TSearchRec rec;
  if (FindFirst(folder_ + "$$$.*", faAnyFile & ~faDirectory, rec) != 0) return std::nullopt;
  const String probe = folder_ + rec.Name;
  FindClose(rec);
  const String renamed = ChangeFileExt(probe, AnsiLowerCase(ExtractFileExt(name)));
  // The probe may already carry this extension: renaming a file onto itself
  // is refused here (the target exists), yet the probe is then just right.
  if (renamed != probe && !RenameFile(probe, renamed)) return std::nullopt;
  SHFILEINFOA info;
  if (SHGetFileInfoA(renamed.c_str(), 0, &info, sizeof info,
                     SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_SMALLICON) == 0)
    return std::nullopt;
  return info.iIcon;
}

Integer TFileTypeIcons::FolderIcon() {
  if (!folder_icon_) {
    SHFILEINFOA info;
    folder_icon_ = SHGetFileInfoA(folder_.c_str(), 0, &info, sizeof info,
                                  SHGFI_SYSICONINDEX | SHGFI_SMALLICON) != 0
                       ? info.iIcon
                       : -1;
  }
  return *folder_icon_;
}

// --- filling a list -------------------------------------------------------------------------

Int64 FillList(TCustomListView* list, TDataSet* table, bool showIcons, TFileTypeIcons& icons) {
  TListItems* items = list->Items();
  items->BeginUpdate();
  TScopeExit endUpdate([&] { items->EndUpdate(); });
  items->Clear();
  Int64 bytes = 0;
  if (!table->Active() || table->IsEmpty()) return bytes;
  TField* name = table->FieldByName("DirName");
  TField* size = table->FieldByName("FileSize");
  TField* date = table->FieldByName("DateCreated");
  TField* id = table->FieldByName("Id");
  // The fields read each record where it is stored: a search's list of a
  // million hits would otherwise copy every record into the cursor's buffer.
  table->ReadRecords([&] {
    TListItem* item = items->Add();
    item->SetCaption(name->AsString());
    bytes += size->IsNull() ? 0 : size->AsLargeInt();
    if (id->AsString().empty()) {
      if (!showIcons)
        item->SetImageIndex(-1);
      else if (std::optional<Integer> icon = icons.FileIcon(item->Caption()))
        item->SetImageIndex(*icon);
    } else {
      item->SetImageIndex(icons.FolderIcon());
    }
    item->SubItems()->Add(size->AsString());
    item->SubItems()->Add(date->AsString());
    return true;
  });
  // The cursor ends past the last row, as a walk row by row leaves it.
  table->Last();
  table->Next();
  return bytes;
}

// --- the search -----------------------------------------------------------------------------

namespace {

// Below this many names the search matches them on the calling thread.
constexpr Integer kParallelNames = 20000;

// The positions (in `index`'s order) of the names of `name` that `match`
// takes. The names are read where they are stored, by several threads at
// once for a big table: ASCII names are decided there, any other name
// afterwards on the calling thread (the locale's case mapping keeps a cache
// of its own).
std::vector<Integer> MatchingPositions(const TvomCommon& store, const TvomIndex& index,
                                       const TField* name, const TNamePattern& match) {
  const Integer count = index.Count();
  // The records are taken from the index here: its look-up keeps a hint of
  // where it read last, which the threads must not share.
  std::vector<const TvomRecord*> records(static_cast<std::size_t>(count));
  for (Integer p = 0; p < count; ++p) records[static_cast<std::size_t>(p)] = index.Refs(p);
  enum : std::uint8_t { kNo, kYes, kAsk };
  std::vector<std::uint8_t> verdicts(static_cast<std::size_t>(count));
  const auto decide = [&](Integer from, Integer to) {
    for (auto p = static_cast<std::size_t>(from); p < static_cast<std::size_t>(to); ++p) {
      const std::optional<bool> ascii = match.MatchesAscii(StoredText(store, records[p], name));
      verdicts[p] = !ascii ? kAsk : *ascii ? kYes : kNo;
    }
  };
  const Integer threads =
      count < kParallelNames
          ? 1
          : std::clamp<Integer>(static_cast<Integer>(std::thread::hardware_concurrency()), 1, 8);
  if (threads == 1) {
    decide(0, count);
  } else {
    std::vector<std::thread> workers;
    const Integer share = (count + threads - 1) / threads;
    for (Integer from = share; from < count; from += share)
      workers.emplace_back(decide, from, std::min(count, from + share));
    decide(0, std::min(count, share));
    for (std::thread& worker : workers) worker.join();
  }
  std::vector<Integer> positions;
  for (Integer p = 0; p < count; ++p) {
    const std::uint8_t verdict = verdicts[static_cast<std::size_t>(p)];
    if (verdict == kYes ||
        (verdict == kAsk &&
         match.Matches(StoredText(store, records[static_cast<std::size_t>(p)], name))))
      positions.push_back(p);
  }
  return positions;
}

}  // namespace

void AddFoundRow(TDataSet* source, TDataSet* found) {
  found->Append();
  const Integer count = std::min(source->FieldCount(), found->FieldCount());
  for (Integer i = 0; i < count; ++i) found->Fields(i)->SetAsString(source->Fields(i)->AsString());
  found->Post();
}

Integer SearchNames(TvomMemTable* files, TvomMemTable* found, const String& pattern,
                    const std::function<void()>& afterRow) {
  if (pattern.empty() || !files->Active() || !found->Active()) return 0;
  found->EmptyTable();
  // The results are sorted once at the end: the order of the last search
  // would otherwise be kept up to date through every hit, a binary search
  // with the collator's comparisons per row (most of a search of "*" over
  // a million rows).
  found->SortOn(String(), mtcoNone);
  const TNamePattern match(pattern);
  Integer hits = 0;
  {
    // The walk moves the working table's cursor through every row: whatever
    // shows that table need not follow each step.
    files->DisableControls();
    files->SetFiltered(false);
    TScopeExit refilter([&] {
      files->SetFiltered(true);
      files->EnableControls();
    });
    TField* name = files->FieldByName("DIRNAME");
    const auto take = [&] {
      AddFoundRow(files, found);
      ++hits;
      if (afterRow) afterRow();
    };
    const TvomCommon& store = files->Store();
    TvomIndex* const index = files->CurrentIndex();
    const std::uint64_t stamp = store.ChangeStamp();
    const auto unchanged = [&] {
      return files->Active() && files->CurrentIndex() == index && store.ChangeStamp() == stamp;
    };
    files->First();
    if (!files->MustTestRecords() && index != nullptr && ReadsInPlace(store, name)) {
      // Every row of the order is shown: the names are read where they are
      // stored, all of them before any is copied.
      const std::vector<Integer> positions = MatchingPositions(store, *index, name, match);
      std::vector<Integer> serials;
      serials.reserve(positions.size());
      for (Integer p : positions) serials.push_back(index->Refs(p)->Serial);
      if (found->AppendStoredRecords(files, serials)) {
        // The hits went in as they are stored, values and all, without a
        // text round trip or a post each; the window's messages are pumped
        // once, after them.
        hits = found->RecordCount();
        if (hits > 0 && afterRow) afterRow();
      } else {
        // The cursor goes only to the rows that match. Should the messages
        // pumped after a hit change the table, the walk goes on row by row
        // from there.
        for (std::size_t i = 0; unchanged() && i < positions.size(); ++i) {
          files->SetRecNo(positions[i] + 1);
          take();
        }
      }
      // Past the last row, as the walk row by row ends; or past the last hit.
      if (unchanged()) files->Last();
      files->Next();
    }
    for (; !files->Eof(); files->Next())
      if (match.Matches(name->AsString())) take();
  }
  found->SortOn("DIRName", mtcoCaseInsensitive);
  return hits;
}
