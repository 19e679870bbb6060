/*
 * Builds a DataBase from a binary definition file that the root file system reads whole into
 * memory. The file is a run of chunks, each with an 8-byte header holding a little-endian tag and
 * length. The database chunk must come first, then table and relation chunks call createTable,
 * createIndex and createRelation. Any problem throws Failure, which readDatabaseDefinition turns
 * into one log line and false while the unique_ptr frees the partial database. The parser also
 * counts each table's index and relation slots, so it can refuse rows that would not fit in a
 * page.
 */
#include "game/makedb/DatabaseDefinition.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/FSFile.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/fs/LittleEndian.h"
#include "game/makedb/FieldValues.h"

#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

// The tag and the length.
constexpr uint32_t chunkHeaderSize = 8;
constexpr uint32_t databaseHeaderSize = 16;
// A 16-byte name, then field count, index count and record size at bytes 16, 20 and 24.
constexpr uint32_t tableHeaderSize = 28;
// A name, then parent table id, child table id and flags.
constexpr uint32_t relationHeaderSize = 28;
// A name, then offset, type and size.
constexpr uint32_t fieldDescSize = 28;
// Two names: the index and the field it covers.
constexpr uint32_t indexDefSize = 32;
constexpr uint32_t nameSize = 16;
// Every row carries a 16-byte header and a 16-byte slot per relation part and index.
constexpr uint32_t rowHeaderSize = 16;
constexpr uint32_t slotSize = 16;
// The database keeps at least one byte of every page unused.
constexpr uint32_t maxRowSize = DataBase::PAGE_SIZE - 1;

// A name field of the file, cut at its last byte if the file left no NUL.
std::string readName(std::span<const uint8_t> at)
{
    char name[nameSize];
    std::memcpy(name, at.first(nameSize).data(), nameSize);
    name[nameSize - 1] = '\0';
    return name;
}

// Thrown by fail and caught only in readDatabaseDefinition.
struct Failure {
    std::string reason;
};

class DefinitionParser {
public:
    DefinitionParser(const std::vector<uint8_t>& bytes)
        : data(bytes)
    {
    }

    std::unique_ptr<DataBase> parse()
    {
        // The loop ends only when every byte has been taken; take fails on a truncated header.
        while (pos < data.size()) {
            const auto header = take(chunkHeaderSize, "a chunk header");
            const uint32_t tag = readLE32(header, 0);
            const uint32_t length = readLE32(header, 4);
            switch (tag) {
            case DABA_DATABASE:
                readDatabaseChunk(length);
                break;
            case DABA_TABLE:
                readTableChunk(length);
                break;
            case DABA_RELATION:
                readRelationChunk(length);
                break;
            default:
                // Foreign chunks are their header alone.
                break;
            }
        }
        // An empty file ends here.
        if (!database)
            fail("it holds no database chunk");
        return std::move(database);
    }

private:
    [[noreturn]] void fail(const std::string& reason) { throw Failure{reason}; }

    // pos never passes the size, so the subtraction cannot wrap. For example, with 10 bytes left,
    // a count of 28 fails and pos stays where it was.
    std::span<const uint8_t> take(uint64_t count, const char* what)
    {
        if (count > data.size() - pos)
            fail(std::string("it ends inside ") + what);
        const auto at = std::span(data).subspan(pos, count);
        pos += count;
        return at;
    }

    void expectLength(uint32_t length, uint32_t wanted, const char* chunk)
    {
        // Known chunks have a fixed size, so any other length means the layout is not understood.
        if (length != wanted)
            fail(std::string("a ") + chunk + " chunk has length " + std::to_string(length) + " instead of "
                 + std::to_string(wanted));
    }

    void readDatabaseChunk(uint32_t length)
    {
        expectLength(length, databaseHeaderSize, "database");
        if (database)
            fail("it holds a second database chunk");
        // After the header has been taken, pos is 8 only for the chunk at the very start of the
        // file.
        if (pos != chunkHeaderSize)
            fail("its first chunk is not the database chunk");
        std::string name = readName(take(databaseHeaderSize, "the database chunk"));
        database.reset(new DataBase(name.c_str()));
    }

    void readTableChunk(uint32_t length)
    {
        expectLength(length, tableHeaderSize, "table");
        if (!database)
            fail("a table chunk comes before the database chunk");
        const auto header = take(tableHeaderSize, "a table chunk");
        const std::string name = readName(header);
        const uint32_t fieldCount = readLE32(header, 16);
        const uint32_t indexCount = readLE32(header, 20);
        const uint32_t recordSize = readLE32(header, 24);

        const uint64_t left = data.size() - pos;
        // The 64-bit products keep huge counts from wrapping. A count too large for the bytes left
        // fails before anything is allocated.
        if (uint64_t{fieldCount} * fieldDescSize + uint64_t{indexCount} * indexDefSize > left)
            fail("table " + name + " declares more fields and indexes than the file holds");
        // Every declared index is counted here. For example, 2 indexes and a 100-byte record need
        // 16 + 32 + 100 = 148 bytes, which must stay below PAGE_SIZE.
        if (uint64_t{rowHeaderSize} + uint64_t{slotSize} * indexCount + recordSize > maxRowSize)
            fail("the records of table " + name + " do not fit a page");

        // One extra zeroed entry ends the list. The check above keeps fieldCount small enough that
        // the + 1 cannot wrap.
        std::vector<FIELD_DESC> fields(fieldCount + 1);
        std::memset(fields.data(), 0, fields.size() * sizeof(FIELD_DESC));
        const auto raw = take(uint64_t{fieldCount} * fieldDescSize, "a field list");
        for (uint32_t i = 0; i < fieldCount; ++i) {
            FIELD_DESC& field = fields[i];
            const auto at = raw.subspan(i * fieldDescSize, fieldDescSize);
            std::memcpy(field.name, at.data(), nameSize);
            field.name[nameSize - 1] = '\0';
            field.offset = readLE32(at, 16);
            field.type = readLE32(at, 20);
            field.size = readLE32(at, 24);
            checkField(name, field, recordSize);
        }
        const uint32_t table = database->createTable(name.c_str(), recordSize, fieldCount ? fields.data() : nullptr);
        if (table == 0)
            fail("table " + name + " could not be created");
        // Only tables that were created here enter the map, which is what relations are checked
        // against. An index adds a slot only when createIndex gives a nonzero id.
        tableSlots[table] = 0;

        for (uint32_t i = 0; i < indexCount; ++i) {
            const auto at = take(indexDefSize, "an index definition");
            const std::string indexName = readName(at);
            const std::string fieldName = readName(at.subspan(nameSize));
            if (database->createIndex(indexName.c_str(), table, fieldName.c_str()) != 0)
                ++tableSlots[table];
        }
    }

    void checkField(const std::string& table, const FIELD_DESC& field, uint32_t recordSize)
    {
        const std::string where = "field " + std::string(field.name) + " of table " + table;
        // A zero size would end the field list early and drop the fields behind it.
        if (field.size == 0)
            fail(where + " has size 0");
        if (uint64_t{field.offset} + fieldWidth(field) > recordSize)
            fail(where + " overruns its record");
        // For types 7, 8 and 9 the size is a bit count within an 8-, 16- or 32-bit word. For
        // example, type 8 with size 17 names bit 16 and fails.
        const uint32_t wordBits = field.type == 7 ? 8 : field.type == 8 ? 16 : field.type == 9 ? 32 : 0;
        if (wordBits && field.size > wordBits)
            fail(where + " names bit " + std::to_string(field.size - 1) + " beyond its word");
    }

    void readRelationChunk(uint32_t length)
    {
        expectLength(length, relationHeaderSize, "relation");
        if (!database)
            fail("a relation chunk comes before the database chunk");
        const auto header = take(relationHeaderSize, "a relation chunk");
        const std::string name = readName(header);
        // Table ids as returned by createTable.
        const uint32_t parent = readLE32(header, 16);
        const uint32_t child = readLE32(header, 20);
        const uint32_t flags = readLE32(header, 24);
        if (!tableSlots.count(parent) || !tableSlots.count(child))
            fail("relation " + name + " names a table the file has not defined");
        // A relation of a table with itself takes both a head and a link.
        addSlot(parent, name);
        addSlot(child, name);
        if (database->createRelation(name.c_str(), parent, child, flags) == 0)
            fail("relation " + name + " could not be created");
    }

    void addSlot(uint32_t table, const std::string& relation)
    {
        const TABLE_DESC* desc = database->getTableDesc(table);
        // The count is raised first and checked with its new value. For example, a table with 2
        // index slots that gains a relation needs 16 + 48 + dataSize bytes.
        const uint32_t slots = ++tableSlots[table];
        if (!desc || uint64_t{rowHeaderSize} + uint64_t{slotSize} * slots + desc->dataSize > maxRowSize)
            fail("relation " + relation + " makes the records of its table too large for a page");
    }

    // A reference: the byte vector must outlive the parser.
    const std::vector<uint8_t>& data;
    size_t pos = 0;
    std::unique_ptr<DataBase> database;
    std::map<uint32_t, uint32_t> tableSlots; // relation and index slots per table of the file
};

bool readWholeFile(FSFile& file, std::vector<uint8_t>& bytes)
{
    uint8_t piece[4096];
    for (;;) {
        int32_t count = file.read(piece, sizeof piece);
        // A read of 0 or less ends the file with success; a count larger than the piece is
        // refused.
        if (count <= 0)
            return true;
        if (count > static_cast<int32_t>(sizeof piece))
            return false;
        bytes.insert(bytes.end(), piece, piece + count);
    }
}

} // namespace

bool readDatabaseDefinition(const char* name, DataBase** out)
{
    // A missing root system, output pointer or file gives false without a log line.
    if (!theRootSystem || !out)
        return false;
    std::unique_ptr<FSFile> file(theRootSystem->open(name));
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    if (!readWholeFile(*file, bytes)) {
        logPrintf("4000 .makedb: Database definition %s could not be read.\n", name);
        return false;
    }
    // The file is closed before parsing, since the bytes are already in memory.
    file.reset();

    std::unique_ptr<DataBase> database;
    try {
        database = DefinitionParser(bytes).parse();
    } catch (const Failure& failure) {
        logPrintf("4000 .makedb: Database definition %s is damaged: %s.\n", name, failure.reason.c_str());
        return false;
    }
    *out = database.release();
    return true;
}
