/*
 * Gives every harness the same plumbing: the packed sample archives opened once per process, their
 * entries read into byte vectors, several tagged entries packed into one fuzz input and split back
 * out, an input written to a temporary file, and the process root file system built as zk3.ca with
 * an in-memory archive mounted over it. fuzzSampleArchive holds the one cache of opened archives
 * that fuzzOverlay and the seed makers draw on. splitFuzzEntries and appendFuzzEntry read and
 * write the same layout, so seeds built with one come back whole through the other.
 * LLVMFuzzerInitialize runs the harness once on an empty input so that the once-per-process setup
 * happens before any timed input.
 */
#include "fuzz/FuzzHarness.h"

#include "functional/framework/Log.h"
#include "functional/fs/FSCoolArchive.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/render/DataCache.h"
#include "tests/fixtures/MemoryArchive.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

#ifndef ZK3_FUZZ_DATA_DIR
#define ZK3_FUZZ_DATA_DIR "."
#endif

// The environment variable counts only when it is set and not empty. For example, with it unset
// and the default ".", "zk3.ca" becomes "./zk3.ca".
std::string fuzzDataPath(const std::string& file)
{
    const char* dir = std::getenv("ZK3_FUZZ_DATA");
    return std::string(dir && *dir ? dir : ZK3_FUZZ_DATA_DIR) + "/" + file;
}

// Failures are cached too, as null, so a missing archive is not opened again on every call.
Archive* fuzzSampleArchive(const char* file)
{
    // Released at exit, so that the leak check sees what the harness let go.
    static struct Opened : std::map<std::string, Archive*> {
        ~Opened()
        {
            // Null entries from failed opens are skipped.
            for (auto& [name, archive] : *this)
                if (archive)
                    archive->release();
        }
    } opened;
    auto found = opened.find(file);
    if (found != opened.end())
        return found->second;
    Archive* archive = nullptr;
    ArchiveSystem* system = nullptr;
    if (getArchiveSystem(&system)) {
        // A failed open leaves null in the cache; the archive system is released whether or not
        // the open worked.
        if (!system->openArchive(fuzzDataPath(file).c_str(), &archive))
            archive = nullptr;
        system->release();
    }
    opened[file] = archive;
    return archive;
}

FuzzBytes readFuzzEntry(Archive* archive, uint32_t tag, const char* name)
{
    FuzzBytes bytes;
    ArchiveEntry* entry = nullptr;
    if (!archive || !archive->openEntry(tag, name, &entry) || !entry)
        return bytes;
    // Reads in 64 KiB pieces until a read fails or returns no bytes, so an entry of any size comes
    // back whole.
    uint8_t chunk[65536];
    uint32_t got = 0;
    while (entry->read(sizeof chunk, chunk, &got) && got > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    entry->release();
    return bytes;
}

void forEachFuzzEntry(Archive* archive, const std::function<void(uint32_t, const std::string&, const FuzzBytes&)>& visit)
{
    ArchiveIterator* it = nullptr;
    if (!archive || !archive->createIterator(&it) || !it)
        return;
    // Names are gathered first and the iterator is released before any entry is opened and read.
    std::vector<std::pair<uint32_t, std::string>> names;
    for (; !it->atEnd(); it->next()) {
        // The name buffer starts zeroed; an entry whose name or tag cannot be read is skipped.
        char name[32] = {};
        uint32_t tag = 0;
        if (it->getName(name) && it->getTag(&tag))
            names.emplace_back(tag, name);
    }
    it->release();
    for (const auto& [tag, name] : names)
        visit(tag, name, readFuzzEntry(archive, tag, name.c_str()));
}

FuzzBytes readFuzzFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, so both iterators compare equal and
    // the result is empty.
    return FuzzBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<FuzzEntry> splitFuzzEntries(const uint8_t* data, size_t size)
{
    std::vector<FuzzEntry> entries;
    size_t at = 0;
    // Each entry needs a full 8-byte header, so fewer than 8 bytes left over are dropped; at never
    // passes size because take is capped by what remains.
    while (size - at >= 8) {
        // The tag is big-endian and the length little-endian. For example,
        // 't','e','x','t',3,0,0,0,'a','b' gives tag 'text' and length 3, take = min(3, 2) = 2, so
        // the entry is "ab" and the loop ends.
        const uint32_t tag = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
        const uint32_t length = uint32_t(data[at + 4]) | uint32_t(data[at + 5]) << 8 | uint32_t(data[at + 6]) << 16 |
                                uint32_t(data[at + 7]) << 24;
        at += 8;
        const size_t take = std::min<size_t>(length, size - at);
        entries.push_back({tag, FuzzBytes(data + at, data + at + take)});
        at += take;
    }
    return entries;
}

void appendFuzzEntry(FuzzBytes& out, uint32_t tag, const FuzzBytes& bytes)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(tag >> shift));
    // The size is cut to 32 bits, which matches the header splitFuzzEntries reads.
    const uint32_t length = uint32_t(bytes.size());
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(length >> shift));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::string writeFuzzFile(const uint8_t* data, size_t size, const char* extension)
{
    const char* tmp = std::getenv("TMPDIR");
    // The process id keeps parallel fuzzing processes apart; with pid 1234 and ".ca" the path is
    // "/tmp/zk3fuzz-1234.ca", and the truncating open overwrites the last input.
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/zk3fuzz-" + std::to_string(getpid()) + extension;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // The stream closes when the function returns, so the bytes are flushed before the caller
    // opens the path.
    return path;
}

MemoryArchive& fuzzOverlay()
{
    // Built once, replacing theRootSystem. zk3.ca is mounted first and the memory archive after
    // it; when zk3.ca cannot be opened, only the memory archive is mounted and the data cache gets
    // no archive.
    static MemoryArchive* overlay = [] {
        auto* memory = new MemoryArchive();
        theRootSystem = new FSRootSystem();
        if (Archive* packed = fuzzSampleArchive("zk3.ca")) {
            // Takes a reference of its own for the mount, besides the one the cache of opened
            // archives releases at exit.
            packed->addRef();
            theRootSystem->mount(new FSCoolArchive(packed));
            theDataCache().setArchive(packed);
        }
        memory->addRef();
        theRootSystem->mount(new FSCoolArchive(memory));
        return memory;
    }();
    return *overlay;
}

// An empty input first, so that what a harness makes once for the process
// (the packed data, the editor) is made before libFuzzer times the inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The log's first line measures the processor for half a second; in fork
    // mode every new child would charge that to the first input that logs.
    logSystemInfo();
    // A pointer to a real byte with size 0, so the harness never sees a null data pointer.
    const uint8_t none = 0;
    LLVMFuzzerTestOneInput(&none, 0);
    return 0;
}
