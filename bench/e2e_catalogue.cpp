// bench/e2e_catalogue.cpp
//
// Makes the catalogue that bench/e2e.sh starts the program on:
//
//   e2e_catalogue ROWS FOLDER
//
// writes FOLDER/Zorvet.stbl holding ROWS generated catalogue rows (the rows
// of bench/CatalogTable.h: disk roots, folders of about nine files each, and
// their files), appended to the data module's own catalogue table and saved
// by the data module, as the program saves it at close. It also writes
// FOLDER/rows.csv, the same rows as plain CSV (the seventeen fields, texts
// quoted), for the script's references (SQLite's import, awk and grep over
// the names). A scan of a generated folder tree gives rows of the same shape
// but takes minutes for a million files; the program's start-up, searches
// and close see no difference.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/DmZorvet.h"
#include "bench/CatalogTable.h"
#include "catalog/TableList.h"
#include "platform/controls/Application.h"
#include "platform/files/Drives.h"
#include "platform/win/WindowSystem.h"

namespace {

void WriteCsv(const std::vector<bench::Row>& rows, const std::string& file) {
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (!out) {
    std::perror(file.c_str());
    std::exit(1);
  }
  for (const bench::Row& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) std::fputc(',', out);
      if (const auto* n = std::get_if<Integer>(&row[i]))
        std::fprintf(out, "%d", *n);
      else if (const auto* d = std::get_if<TDateTime>(&row[i]))
        std::fprintf(out, "%.6f", double(*d));
      else if (const auto* s = std::get_if<std::string>(&row[i]))
        std::fprintf(out, "\"%s\"", s->c_str());
    }
    std::fputc('\n', out);
  }
  std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ROWS FOLDER\n", argv[0]);
    return 2;
  }
  const std::size_t count = std::strtoul(argv[1], nullptr, 10);
  // Made absolute: the data module takes a relative folder for one in the
  // program's drive-letter form and would save beside it as "FOLDER\Zorvet.stbl".
  const std::string folder = std::filesystem::absolute(argv[2]).string();
  InitMemoryManager();
  InitDriveMapping();
  TWindowSystem system;
  InitializeModules({ControlsModule()});
  int code = 0;
  {
    const std::vector<bench::Row> rows = bench::MakeCatalogRows(count);
    WriteCsv(rows, folder + "/rows.csv");
    TDmZorvet module(nullptr, folder);
    module.LList->Items()->FindItem("dir")->Open();
    bench::AppendRows(*module.MTDir, rows);
    const String problem = module.SaveCatalogue();
    if (!problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      code = 1;
    }
  }
  FinalizeModules();
  return code;
}
