// bench/bench_dbtree.cpp
//
// The data-bound tree on the catalogue table: a full build from every row
// (folders and disk roots make nodes, file rows are read and skipped), a
// rebuild after 1,000 folder rows are appended, and selecting a node by
// moving the table to its key. The reference is a std::unordered_map from
// parent key to the list of its children over the same rows. The build is
// to stay within 3 times the reference and near-linear from size to size.
//
// On a table of one disk holding a tree of folders (each with its files),
// sized by folder nodes rather than rows: deleting the disk's node (every
// node and every folder record goes) and closing the form that holds the
// tree. Both are measured against the map's build over the same rows; the
// ratio must hold from size to size (linear growth), not grow with it: from
// 16,000 nodes, where the map no longer fits the caches, deleting is to
// stay within 150 times the map (each record's deletion refills the
// dataset's ring of records) and closing within 3 times.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/CatalogTable.h"
#include "platform/controls/Application.h"
#include "platform/controls/Form.h"
#include "platform/win/WindowSystem.h"
#include "ui/slDBTree.h"

namespace {

using namespace bench;

// A shown form holding a tree bound to the catalogue table as the catalogue binds it.
class TDBTreeBench {
 public:
  explicit TDBTreeBench(TvomMemTable* table) {
    InitializeModules({ControlsModule(), slTreeModule()});
    form_ = new TCustomForm(owner_.get());
    form_->SetBounds(0, 0, 400, 600);
    form_->Show();
    tree_ = new TslDBTreeView(owner_.get());
    tree_->SetParent(form_);
    tree_->SetBounds(0, 0, 380, 580);
    tree_->SetKeyField("id");
    tree_->SetParentField("idparent");
    tree_->SetListField("dirname");
    tree_->SetImageIndexField("ImIndex");
    tree_->SetOptions({trCanDBNavigate, trSmartRecordCopy, trCheckHasChildren});
    tree_->HandleNeeded();
    source_ = new TDataSource(owner_.get());
    source_->SetDataSet(table);
  }
  ~TDBTreeBench() {
    owner_.reset();
    FinalizeModules();
  }
  // Binding builds every node.
  void Bind() { tree_->SetDataSource(source_); }
  TslDBTreeView* Tree() const { return tree_; }

 private:
  TWindowSystem system_;
  std::unique_ptr<TComponent> owner_ = std::make_unique<TComponent>(nullptr);
  TCustomForm* form_;
  TslDBTreeView* tree_;
  TDataSource* source_;
};

Integer LargestKey(const std::vector<Row>& rows) {
  Integer largest = 0;
  for (const Row& r : rows)
    if (const auto* id = std::get_if<Integer>(&r[cId])) largest = std::max(largest, *id);
  return largest;
}

// Both builds are timed alike: the same number of runs (so that neither
// alone reuses the memory its earlier runs freed), and neither timing holds
// its teardown nor, for the tree, the making of its form and window.
constexpr int kBuildRuns = 8;

void DBTreeBuild(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  Catalog& c = CatalogOf(rows);
  auto bench = std::make_unique<TDBTreeBench>(c.Table.get());
  Measure(
      state, "dbtree-build", rows,
      [&] {
        bench->Bind();
        benchmark::DoNotOptimize(bench->Tree()->DBNodes()->Count());
      },
      [&] {
        bench.reset();
        bench = std::make_unique<TDBTreeBench>(c.Table.get());
      });
}

void DBTreeRebuildAfterAppend(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  Catalog& c = CatalogOf(rows);
  TvomMemTable& table = *c.Table;
  TDBTreeBench bench(&table);
  bench.Bind();
  Integer next = LargestKey(c.Rows) + 1;
  TField* id = table.FieldByName("id");
  TField* parent = table.FieldByName("idparent");
  TField* name = table.FieldByName("dirname");
  Measure(state, "dbtree-append-1000", rows, [&] {
    table.DisableControls();
    for (int i = 0; i < 1000; ++i) {
      table.Append();
      id->SetAsInteger(next);
      parent->SetAsInteger(next - 1);  // a chain under the last folder
      name->SetAsString("Appended");
      table.Post();
      ++next;
    }
    table.EnableControls();  // one rebuild
  });
}

void DBTreeLocate(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  Catalog& c = CatalogOf(rows);
  TDBTreeBench bench(c.Table.get());
  bench.Bind();
  std::vector<Integer> keys;
  for (const Row& r : c.Rows)
    if (const auto* id = std::get_if<Integer>(&r[cId])) keys.push_back(*id);
  std::size_t at = 0;
  Measure(state, "dbtree-locate", rows, [&] {
    at = (at + keys.size() / 7 + 1) % keys.size();
    c.Table->Locate("id", keys[at], {});
    benchmark::DoNotOptimize(bench.Tree()->Selected());
  });
}

// The reference: a map from parent key to the keys of its children, built
// from the rows with a key.
void MeasureMapBuild(benchmark::State& state, const std::string& path, std::size_t size,
                     const std::vector<Row>& rows) {
  using Children = std::unordered_map<Integer, std::vector<Integer>>;
  Children children;
  Measure(
      state, path, size,
      [&] {
        for (const Row& r : rows) {
          const auto* id = std::get_if<Integer>(&r[cId]);
          if (!id) continue;
          const auto* parent = std::get_if<Integer>(&r[cIdParent]);
          children[parent ? *parent : -1].push_back(*id);
        }
        benchmark::DoNotOptimize(children.size());
      },
      [&] { children = Children(); });
}

void MapBuild(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  MeasureMapBuild(state, "map-build", rows, CatalogOf(rows).Rows);
}

// --- A disk of folders: deleting it and closing the form ---------------------------

// One disk root (id 1, its own parent) and `nodes` - 1 folders under it, each
// folder under the one `nodes` / 8 places before it at most (eight children
// each, in key order, as a scan appends them), every folder followed by
// kFilesPerFolder files without a key.
constexpr int kFilesPerFolder = 9;

std::vector<Row> MakeDiskRows(std::size_t nodes) {
  std::vector<Row> rows;
  rows.reserve(nodes * (kFilesPerFolder + 1));
  for (std::size_t i = 1; i <= nodes; ++i) {
    const auto id = static_cast<Integer>(i);
    const Integer parent = i == 1 ? 1 : static_cast<Integer>(1 + (i - 2) / 8);
    Row folder{};
    folder[cId] = id;
    folder[cIdParent] = parent;
    folder[cDirName] = "Folder " + std::to_string(i);
    folder[cIdFile] = id;
    rows.push_back(folder);
    for (int f = 0; f < kFilesPerFolder; ++f) {
      Row file{};
      file[cIdParent] = id;
      file[cDirName] = "file" + std::to_string(f) + ".jpg";
      file[cIdFile] = id;
      rows.push_back(file);
    }
  }
  return rows;
}

// A shown form owning a writable tree over a fresh table of the rows, as the
// window owns its tree: closing the form takes the window and then the tree.
class TDiskTreeBench {
 public:
  explicit TDiskTreeBench(const std::vector<Row>& rows) {
    InitializeModules({ControlsModule(), slTreeModule()});
    table_ = NewCatalogTable();
    AppendRows(*table_, rows);
    form_ = new TCustomForm(nullptr);
    form_->SetBounds(0, 0, 400, 600);
    form_->Show();
    tree_ = new TslDBTreeView(form_);
    tree_->SetParent(form_);
    tree_->SetBounds(0, 0, 380, 580);
    tree_->SetKeyField("id");
    tree_->SetParentField("idparent");
    tree_->SetListField("dirname");
    tree_->SetOptions({trCanDBNavigate, trDBCanDelete});
    tree_->HandleNeeded();
    source_ = std::make_unique<TDataSource>(nullptr);
    source_->SetDataSet(table_.get());
    tree_->SetDataSource(source_.get());
  }
  ~TDiskTreeBench() {
    Close();
    source_.reset();
    table_.reset();
    FinalizeModules();
  }
  TDiskTreeBench(const TDiskTreeBench&) = delete;
  TDiskTreeBench& operator=(const TDiskTreeBench&) = delete;

  TslDBTreeView* Tree() const { return tree_; }
  TvomMemTable& Table() const { return *table_; }
  void Close() {
    delete form_;
    form_ = nullptr;
    tree_ = nullptr;
  }

 private:
  TWindowSystem system_;
  std::unique_ptr<TvomMemTable> table_;
  std::unique_ptr<TDataSource> source_;
  TCustomForm* form_ = nullptr;
  TslDBTreeView* tree_ = nullptr;
};

const std::vector<Row>& DiskRows(std::size_t nodes) {
  static std::map<std::size_t, std::vector<Row>> made;
  std::vector<Row>& rows = made[nodes];
  if (rows.empty()) rows = MakeDiskRows(nodes);
  return rows;
}

void DBTreeDeleteDisk(benchmark::State& state) {
  const auto nodes = static_cast<std::size_t>(state.range(0));
  const std::vector<Row>& rows = DiskRows(nodes);
  auto bench = std::make_unique<TDiskTreeBench>(rows);
  Measure(
      state, "dbtree-delete-disk", nodes,
      [&] {
        bench->Tree()->DBNodes()->FindNode(1)->Delete();
        benchmark::DoNotOptimize(bench->Table().RecordCount());
      },
      [&] {
        if (bench->Tree()->DBNodes()->Count() != 0 ||
            bench->Table().RecordCount() != static_cast<Integer>(nodes * kFilesPerFolder))
          std::fprintf(stderr, "dbtree-delete-disk: nodes or folder records left\n");
        bench.reset();
        bench = std::make_unique<TDiskTreeBench>(rows);
      });
}

void DBTreeCloseForm(benchmark::State& state) {
  const auto nodes = static_cast<std::size_t>(state.range(0));
  const std::vector<Row>& rows = DiskRows(nodes);
  auto bench = std::make_unique<TDiskTreeBench>(rows);
  Measure(
      state, "dbtree-close", nodes, [&] { bench->Close(); },
      [&] {
        bench.reset();
        bench = std::make_unique<TDiskTreeBench>(rows);
      });
}

void MapBuildDisk(benchmark::State& state) {
  const auto nodes = static_cast<std::size_t>(state.range(0));
  MeasureMapBuild(state, "map-build-disk", nodes, DiskRows(nodes));
}

}  // namespace

int main(int argc, char** argv) {
  // The disk's folder nodes: "--nodes=1000,16000", else 1,000, 16,000 and 100,000.
  const std::vector<std::size_t> nodeCounts =
      CountsOf(argc, argv, "--nodes=", {1000, 16000, 100000});
  const std::vector<std::size_t> counts = RowCounts(argc, argv);
  // One path at one size, in milliseconds; `runs` 0 leaves the count to the library.
  const auto add = [](const char* name, void (*path)(benchmark::State&), std::size_t n, int runs) {
    auto* b = benchmark::RegisterBenchmark(name, path)
                  ->Arg(static_cast<int64_t>(n))
                  ->Unit(benchmark::kMillisecond);
    if (runs > 0) b->Iterations(runs);
  };
  for (std::size_t n : counts) {
    add("map-build", MapBuild, n, kBuildRuns);
    add("dbtree-build", DBTreeBuild, n, kBuildRuns);
    add("dbtree-append-1000", DBTreeRebuildAfterAppend, n, 1);
    add("dbtree-locate", DBTreeLocate, n, 0);
  }
  for (std::size_t n : nodeCounts) {
    add("map-build-disk", MapBuildDisk, n, kBuildRuns);
    add("dbtree-delete-disk", DBTreeDeleteDisk, n, 1);
    add("dbtree-close", DBTreeCloseForm, n, 1);
  }
  return RunAndReport(argc, argv,
                      {{"dbtree-build", "map-build", 3.0, 1000000},
                       {"dbtree-append-1000", "map-build", 3.0, 1000000},
                       {"dbtree-locate", "map-build", 1.0},
                       {"dbtree-delete-disk", "map-build-disk", 150.0, 16000},
                       {"dbtree-close", "map-build-disk", 3.0, 16000}});
}
