// What every harness shares: the entry point libFuzzer calls, the seeds a
// harness makes from the packed sample data, and the packed data itself.
#pragma once

#include "zk3archive/Archive.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using FuzzBytes = std::vector<uint8_t>;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

// Each harness defines it: one seed input per call of add, made from the
// packed sample data. The regression run feeds them; fuzz/run.sh writes them
// out as the starting corpus.
void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add);

// The folder of the packed sample data (zk3.ca, sample.ca, samplemap.ca,
// briefing/): $ZK3_FUZZ_DATA when set, else the build's own data folder.
std::string fuzzDataPath(const std::string& file);

// A packed archive of the data folder, opened once for the process; null
// when it cannot be read.
Archive* fuzzSampleArchive(const char* file);

// Every entry of an archive with its bytes.
void forEachFuzzEntry(Archive* archive, const std::function<void(uint32_t tag, const std::string& name, const FuzzBytes&)>& visit);
// One entry's bytes; empty when it is missing.
FuzzBytes readFuzzEntry(Archive* archive, uint32_t tag, const char* name);
// A file's bytes; empty when it is missing.
FuzzBytes readFuzzFile(const std::string& path);

// Several entries in one input: per entry its tag (4 bytes, first character
// first), its size (little-endian 32 bits) and its bytes. A size that runs
// past the input takes what is left.
struct FuzzEntry {
    uint32_t tag;
    FuzzBytes bytes;
};
std::vector<FuzzEntry> splitFuzzEntries(const uint8_t* data, size_t size);
void appendFuzzEntry(FuzzBytes& out, uint32_t tag, const FuzzBytes& bytes);

// Writes the input to a file of the process's own under the temporary
// folder, for readers that take a path; the same path on every call.
std::string writeFuzzFile(const uint8_t* data, size_t size, const char* extension);

class MemoryArchive;
// Made the process's root file system on first use: the packed zk3.ca with
// this archive mounted over it, so that its entries hide packed ones of the
// same tag and name. The data cache reads zk3.ca.
MemoryArchive& fuzzOverlay();

constexpr uint32_t FuzzNone = makeArchiveTag('n', 'o', 'n', 'e');
constexpr uint32_t FuzzText = makeArchiveTag('t', 'e', 'x', 't');

class EditInGameState;
class GameSession;
// In FuzzEditor.cpp, for the harnesses of the game's readers: the editor
// brought up without a window on the packed data, as the program starts it;
// made on first use. Null when it does not start.
EditInGameState* fuzzEditor();
GameSession* fuzzSession();

// The entries of a save ("sav0") of a packed sample document in the
// splitFuzzEntries layout, the thumbnail left out.
FuzzBytes fuzzSampleSave(const char* file);
