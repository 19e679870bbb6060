// The importer's preview paint, one slider step and a Save into a copy of the
// sample mission.
#include "briefimp/core/BriefingEntries.h"
#include "briefimp/core/Importer.h"
#include "briefimp/core/UserImage.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// Answers every host request with nothing, so the importer runs with no user interface: no
// messages, no rows, row and slider at 0, no file chosen, empty registry settings and no folder
// listing.
class QuietHost : public ImporterHost {
public:
    void showMessage(const std::string&, bool) override {}
    void setRows(const std::vector<std::string>&) override {}
    int selectedRow() const override { return 0; }
    void selectRow(int) override {}
    void invalidatePreview() override {}
    bool chooseImageFile(std::string&) override { return false; }
    std::string readRegistrySetting(const std::string&) override { return {}; }
    bool listFolder(const std::string&, std::vector<FolderEntry>&) override { return false; }
    int sliderPosition() const override { return 0; }
};

// Starts the importer on the built background and loads the sample briefing image; it throws if
// the background cannot be started, so a broken build fails before any timing.
struct Started {
    QuietHost host;
    Importer importer{host};
    Started()
    {
        std::string root = ZK3_BINARY_DIR;
        if (!startImporter(importer, root + "/briefimp/resource/background.tga"))
            throw std::runtime_error("no background");
        importer.imageFileName = root + "/data/briefing/briefing.tga";
        loadUserImage(importer);
    }
};

void previewPaint(benchmark::State& state)
{
    Started s;
    for (auto _ : state) {
        paintPreview(s.importer);
        // Reading the first canvas pixel through DoNotOptimize keeps the paint from being
        // optimized away.
        benchmark::DoNotOptimize(s.importer.canvas->pixels[0]);
    }
}
BENCHMARK(previewPaint)->Unit(benchmark::kMicrosecond);

void sliderStep(benchmark::State& state)
{
    Started s;
    int amount = 1;
    for (auto _ : state) {
        adjustImageAlpha(s.importer, amount);
        // Alternating +1 and -1 moves the alpha back and forth between two values, so many
        // iterations never push it toward a limit.
        amount = -amount;
    }
}
BENCHMARK(sliderStep)->Unit(benchmark::kMicrosecond);

void saveIntoSampleMission(benchmark::State& state)
{
    Started s;
    // Saves go into a temporary copy, overwritten at each run and removed afterwards, so the built
    // sample mission stays unchanged.
    std::filesystem::path copy = std::filesystem::temp_directory_path() / "bench-briefimp-sample.ca";
    std::filesystem::copy_file(std::string(ZK3_BINARY_DIR) + "/data/sample.ca", copy,
                               std::filesystem::copy_options::overwrite_existing);
    if (!getArchiveSystem(&s.importer.archives))
        throw std::runtime_error("no archive system");
    MissionArchiveInfo record;
    record.archivePath = copy.string();
    record.entryName = "default";
    // Each iteration saves into the copy as the iteration before it left it.
    for (auto _ : state)
        saveBriefingImage(s.importer, record);
    std::filesystem::remove(copy);
}
BENCHMARK(saveIntoSampleMission)->Unit(benchmark::kMillisecond);

} // namespace
