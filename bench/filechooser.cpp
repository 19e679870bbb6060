// The file chooser opened on a folder of 300 archives, half of them saved
// under the other document kind, and 30 files of other kinds: the sorted
// search, the archive test of every match and the list it fills.
#include "SampleArchive.h"

#include "functional/render/DataCache.h"
#include "game/dialogs/CmpFileDialog.h"
#include "game/ui/IGViewEnvironment.h"
#include "zk3archive/Archive.h"

#include "tests/fixtures/KindArchiveFile.h"
#include "tests/fixtures/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

void BM_ListFolder(benchmark::State& state)
{
    TempFolder folder;
    for (int i = 0; i < 300; ++i)
        writeArchiveFile(folder.file("map" + std::to_string(i) + ".ca"), i % 2 == 0 ? 666 : 667,
                         {{HEAD_TAG, "sav0", headerBytes("map")}});
    for (int i = 0; i < 30; ++i)
        TempFolder::write(folder.file("note" + std::to_string(i) + ".txt"), "text\n");
    std::string error;
    Archive* archive = mountSampleArchive(error);
    if (!archive) {
        state.SkipWithError(error.c_str());
        return;
    }
    theDataCache().setArchive(archive);
    // The chooser logs every archive of the other kind it leaves out.
    [[maybe_unused]] std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    IGViewEnvironment root{{0, 0, 1024, 768}};
    const FileDialogRequest request{folder.path().string(), "map7.ca", "/*.ca"};
    int64_t listed = 0;
    for (auto _ : state) {
        auto* chooser = new CmpFileDialog(30000, &root, Rect{}, request, true);
        listed = chooser->itemStore.getItemCount();
        delete chooser;
    }
    state.counters["listed"] = double(listed);
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);

} // namespace
