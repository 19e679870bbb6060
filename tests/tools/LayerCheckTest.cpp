/*
 * Tests the layer checker. readLayerTable parses a table text into a LayerTable and collects one
 * message per faulty line. checkLayers walks the tree and returns one fault string per upward
 * include, unplaced file, stale allowance or file place that names nothing. The Tree fixture
 * writes a tree that obeys Table, so each test adds one file or table line and expects exactly the
 * faults that change causes.
 */
#include "tools/layercheck/LayerTable.h"

#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Three layers, a folder per layer, a low folder with one high file, and a
// folder that includes are also looked up in.
constexpr const char* Table = R"(
layer low
layer mid : low   # a comment
layer high : mid
check src
search src/include
place src/low/ low
place src/mid/ mid
place src/high/ high
place src/low/Top high
place src/include/ mid
)";

// Each Tree has its own temporary folder, so cases in a loop all start from the same clean tree.
struct Tree {
    TempFolder folder;

    Tree()
    {
        for (const char* dir : {"src/low", "src/mid", "src/high", "src/include/pub"})
            std::filesystem::create_directories(folder.path() / dir);
        write("src/low/Low.h", "#pragma once\n");
        write("src/low/Top.h", "#include \"src/high/High.h\"\n");
        // An angle include and a quoted include found nowhere in the tree give no fault, as the
        // passing test shows.
        write("src/mid/Mid.h", "#include \"src/low/Low.h\"\n#include <vector>\n#include \"Generated.h\"\n");
        // high reaches low through mid, so ../low/Low.h, resolved against the file's own folder,
        // passes.
        write("src/high/High.h", "#include \"src/mid/Mid.h\"\n#include \"../low/Low.h\"\n");
        write("src/include/pub/Api.h", "#pragma once\n");
    }
    void write(const std::string& name, const std::string& text) { TempFolder::write(folder.file(name), text); }

    std::vector<std::string> check(const std::string& extra = "")
    {
        // Extra lines are appended after Table, so they may use its layers.
        std::istringstream in(std::string(Table) + extra);
        std::vector<std::string> errors;
        const LayerTable table = readLayerTable(in, errors);
        // gtest builds the message only when the expectation fails, so errors.front() is reached
        // only when an error exists.
        EXPECT_TRUE(errors.empty()) << errors.front();
        return checkLayers(folder.path(), table);
    }
};

TEST(LayerCheck, includes_down_and_sideways_pass)
{
    Tree tree;
    EXPECT_EQ(tree.check(), std::vector<std::string>());
}

TEST(LayerCheck, upward_includes_fail_naming_file_line_and_layers)
{
    // Each: the file written, the fault it must give.
    const struct {
        const char* file;
        const char* text;
        const char* fault;
    } cases[] = {
        {"src/low/Low.cpp", "#include \"src/low/Low.h\"\n\n#include \"src/mid/Mid.h\"\n",
         "src/low/Low.cpp:3: includes src/mid/Mid.h, but layer low may not include layer mid"},
        // Two layers up, written relative to the file and with blanks.
        {"src/low/Deep.cpp", "  #  include \"../high/High.h\"\n",
         "src/low/Deep.cpp:1: includes src/high/High.h, but layer low may not include layer high"},
        // A file placed by name in a lower folder keeps its own layer's reach...
        {"src/mid/Uses.cpp", "#include \"src/low/Top.h\"\n",
         "src/mid/Uses.cpp:1: includes src/low/Top.h, but layer mid may not include layer high"},
        // ...and a header found through a search folder has the layer of its place.
        {"src/low/Api.cpp", "#include \"pub/Api.h\"\n",
         "src/low/Api.cpp:1: includes src/include/pub/Api.h, but layer low may not include layer mid"},
        {"src/Stray.h", "#pragma once\n", "src/Stray.h: in no layer of the table"},
    };
    for (const auto& c : cases) {
        Tree tree;
        tree.write(c.file, c.text);
        EXPECT_EQ(tree.check(), std::vector<std::string>{c.fault}) << c.file;
    }
}

TEST(LayerCheck, allowances_cover_one_include_and_go_stale)
{
    // An allow line exempts only its exact file and include pair, so the second include in Low.cpp
    // still fails. Once Low.cpp no longer includes Mid.h, the unused allow line is itself
    // reported.
    Tree tree;
    tree.write("src/low/Low.cpp", "#include \"src/mid/Mid.h\"\n#include \"src/high/High.h\"\n");
    EXPECT_EQ(tree.check("allow src/low/Low.cpp src/mid/Mid.h\n"),
              std::vector<std::string>{
                  "src/low/Low.cpp:2: includes src/high/High.h, but layer low may not include layer high"});

    tree.write("src/low/Low.cpp", "#include \"src/low/Low.h\"\n");
    EXPECT_EQ(tree.check("allow src/low/Low.cpp src/mid/Mid.h\n"),
              std::vector<std::string>{"allow src/low/Low.cpp src/mid/Mid.h: no such upward include; remove the line"});
}

TEST(LayerCheck, a_file_place_that_names_nothing_is_a_fault_a_folder_place_is_not)
{
    // A folder place, ending in a slash, may name a folder not there yet. A place without the
    // slash must match a file, as src/low/Top matches Top.h.
    Tree tree;
    EXPECT_EQ(tree.check("place src/later/ mid\nplace src/mid/Gone high\n"),
              std::vector<std::string>{"place src/mid/Gone: names no file"});
}

TEST(LayerCheck, faulty_table_lines_are_named)
{
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"layer top : nowhere", "line 1: layer nowhere must be named before top"},
        {"place src/ nowhere", "line 1: no layer nowhere"},
        {"frobnicate", "line 1: not a layer, place, check, search or allow line"},
        {"layer a\nlayer a", "line 2: layer a named twice"},
    };
    // Line numbers count from 1 of the text given. A layer may only build on layers named earlier,
    // and a place must name a defined layer.
    for (const auto& c : cases) {
        std::istringstream in(c.line);
        std::vector<std::string> errors;
        readLayerTable(in, errors);
        EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.line;
    }
}

} // namespace
