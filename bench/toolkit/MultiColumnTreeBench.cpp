/*
 * Measures the multi-column tree with a million rows, once for rebuilding the list and once for
 * scrolling it. Both benchmarks build their own tree through the same helper, and main keeps a
 * host alive around every run. The rebuild times removal and appending together, while the scroll
 * fills its tree before the timed loop, so that only the scrolling counts.
 */
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include "host/core/Host.h"
#include "host/toolkit/TreeProbe.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "tests/support/TreeInput.h"

namespace {

constexpr std::size_t kRows = 1000000;

boost::intrusive_ptr<UI_MultiColumnTree> MakeTree() {
    boost::intrusive_ptr<UI_MultiColumnTree> tree(new UI_MultiColumnTree(3, 18));
    boost::intrusive_ptr<UI_MultiColumnTreeHeaderRow> header(new UI_MultiColumnTreeHeaderRow(tree));
    // The height is 20 plus 40 times the 18 given to the constructor, 740 in all; the scroll
    // benchmark's step of 40 matches that page.
    tree->UI_SetLocalRectF({0, 0, 400, 20 + 18 * 40});
    return tree;
}

// A rebuild of the list: drop every row, then append a million empty ones.
void BM_RebuildMillionRows(benchmark::State& state) {
    auto tree = MakeTree();
    for (auto _ : state) {
        tree->RemoveAllRows(false);
        for (std::size_t i = 0; i < kRows; ++i)
            tree->CreateAndAppendRow(nullptr, i + 1 != kRows, true);
    }
    // Counts rows, not rebuilds, so the reported rate is rows per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_RebuildMillionRows)->Unit(benchmark::kMillisecond);

// Scrolling a page through a million rows reports and fills only the rows coming into view.
void BM_ScrollPageThroughMillionRows(benchmark::State& state) {
    auto tree = MakeTree();
    std::size_t filled = 0;
    tree->SetRowVisibilityChangedCallback(
        boost::make_shared<UI_MultiColumnTree::RowVisibilityChangedCallback>(
            [&filled](const UI_MultiColumnTree::RowPtr&) { ++filled; }));
    for (std::size_t i = 0; i < kRows; ++i) tree->CreateAndAppendRow(nullptr, i + 1 != kRows, true);
    tree->UI_Layout();
    long step = 40;
    for (auto _ : state) {
        // Turns round before either end: at top row 999920, adding 80 reaches kRows and the step
        // becomes -40.
        if (host::TreeProbe::TopRow(*tree) + 80 >= kRows) step = -40;
        if (host::TreeProbe::TopRow(*tree) < 40) step = 40;
        tree_input::ScrollBy(*tree, step);
    }
    benchmark::DoNotOptimize(filled);
}
BENCHMARK(BM_ScrollPageThroughMillionRows);

}  // namespace

int main(int argc, char** argv) {
    const host::Host benchHost;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
