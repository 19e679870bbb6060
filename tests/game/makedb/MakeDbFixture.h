// Shared test scaffolding: a fresh folder mounted as the only archive, text
// files written with CR LF line ends, and definition files built in memory.
#pragma once

#include "functional/fs/FSFolderArchive.h"
#include "functional/fs/FSRootSystem.h"
#include "game/db/DataBase.h"
#include "game/makedb/DatabaseDefinition.h"
#include "game/makedb/DbLookups.h"
#include "game/makedb/MakeDefaultDB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace makedbtest {

// Lines joined and ended with CR LF, as the game's table files are stored.
inline std::string crlf(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

struct FieldDef {
    std::string name;
    uint32_t offset;
    uint32_t type;
    uint32_t size;
};

// Writes definition files chunk by chunk; tables get ids from 4 in order.
class DefinitionWriter {
public:
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void name(const std::string& text, size_t width = 16)
    {
        for (size_t i = 0; i < width; ++i)
            bytes.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
    void database(const std::string& dbName)
    {
        u32(DABA_DATABASE);
        u32(16);
        name(dbName);
    }
    uint32_t table(const std::string& tableName, uint32_t recordSize, const std::vector<FieldDef>& fields,
                   const std::vector<std::pair<std::string, std::string>>& indexes = {})
    {
        u32(DABA_TABLE);
        u32(28);
        name(tableName);
        u32(static_cast<uint32_t>(fields.size()));
        u32(static_cast<uint32_t>(indexes.size()));
        u32(recordSize);
        for (const FieldDef& f : fields) {
            name(f.name);
            u32(f.offset);
            u32(f.type);
            u32(f.size);
        }
        for (const auto& [indexName, fieldName] : indexes) {
            name(indexName);
            name(fieldName);
        }
        ids[tableName] = nextId;
        return nextId++;
    }
    void relation(const std::string& relationName, const std::string& parent, const std::string& child,
                  uint32_t flags = 0)
    {
        u32(DABA_RELATION);
        u32(28);
        name(relationName);
        u32(ids.at(parent));
        u32(ids.at(child));
        u32(flags);
    }

    std::vector<uint8_t> bytes;
    std::map<std::string, uint32_t> ids;
    uint32_t nextId = 4;
};

// The schema of the game as far as the build touches it, with small records.
// The table or relation named `replaced` is written by `instead` in its place (which may
// write nothing or another table); relations to a table left out are dropped.
inline DefinitionWriter gameSchema(const std::string& replaced = "",
                                   const std::function<void(DefinitionWriter&)>& instead = {})
{
    struct Writer : DefinitionWriter {
        std::string replaced;
        std::function<void(DefinitionWriter&)> instead;
        void table(const std::string& tableName, uint32_t recordSize, const std::vector<FieldDef>& fields,
                   const std::vector<std::pair<std::string, std::string>>& indexes = {})
        {
            if (tableName == replaced)
                instead(*this);
            else
                DefinitionWriter::table(tableName, recordSize, fields, indexes);
        }
    } w;
    w.replaced = replaced;
    w.instead = instead;
    w.database("zk3Main");
    const std::vector<FieldDef> value = {{"Value", 0, 4, 4}};
    const std::vector<FieldDef> named = {{"Name", 0, 5, 16}, {"Value", 16, 4, 4}};
    w.table("GameData", 8, value);
    w.table("UnitProperties", 80,
            {{"Price", 16, 10, 8}, {"Type", 24, 5, 18}, {"TypeId", 42, 3, 2}, {"Party", 66, 2, 1}},
            {{"Props.Type", "Type"}, {"Props.TypeId", "TypeId"}});
    w.table("UnitTypes", 24, {{"Name", 0, 5, 16}, {"TypeId", 16, 3, 2}},
            {{"Types.Name", "Name"}, {"Types.Type", "TypeId"}});
    w.table("Parties", 8, {{"Party", 2, 3, 2}, {"Tag", 4, 0, 4}});
    w.table("Tribes", 8, {{"Tag", 0, 0, 4}, {"Party", 4, 3, 2}});
    for (const char* related : {"CanConstruct", "CanCarry", "LivingPlaces"})
        w.table(related, 4, value);
    w.table("GuildTemplates", 20, named);
    w.table("Activities", 20, named);
    w.table("GuildActivities", 4, value);
    w.table("Terrain", 20, named);
    w.table("KnightTemplates", 4, value);
    w.table("Supertypes", 4, value);
    w.table("LivingStates", 8, {{"id", 0, 4, 4}}, {{"LivState.id", "id"}});
    w.table("Requirements", 8, value);
    w.table("Food", 4, {});
    w.table("Events", 8, {});
    w.table("DedicationMap", 4, value);
    w.table("PriceDev", 192, {});
    // The build links no rows of a relation without tables; here it joins
    // parties to dedication maps, so that a test can see none are linked.
    for (const NeededRelation& r : makeDbRelations()) {
        const char* parent = r.parent ? r.parent : "Parties";
        const char* child = r.child ? r.child : "DedicationMap";
        if (r.name == replaced)
            instead(w);
        else if (w.ids.count(parent) && w.ids.count(child))
            w.relation(r.name, parent, child);
    }
    return w;
}

// A fresh folder mounted as the only archive of theRootSystem.
class MakeDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device seed;
        folder = std::filesystem::temp_directory_path()
                 / ("makedb-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(folder);
        savedRoot = theRootSystem;
        savedDatabase = theDatabase;
        theRootSystem = new FSRootSystem();
        theRootSystem->mount(new FSFolderArchive(folder.string().c_str()));
    }

    void TearDown() override
    {
        delete theRootSystem;
        theRootSystem = savedRoot;
        theDatabase = savedDatabase;
        for (DataBase* db : databases)
            delete db;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void writeFile(const std::string& name, const std::string& content)
    {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    void writeFile(const std::string& name, const std::vector<uint8_t>& content)
    {
        writeFile(name, std::string(content.begin(), content.end()));
    }

    // Reads a definition into a database the fixture deletes; it becomes theDatabase.
    DataBase* loadSchema(const DefinitionWriter& writer)
    {
        writeFile("zk3MainDatabase", writer.bytes);
        DataBase* db = nullptr;
        EXPECT_TRUE(readDatabaseDefinition("daba:zk3MainDatabase", &db));
        if (db)
            databases.push_back(db);
        theDatabase = db;
        return db;
    }

    DataBase* adopt(DataBase* db)
    {
        if (db)
            databases.push_back(db);
        return db;
    }

    // Lines of a captured log that hold the text; the log's own start-up report is ignored.
    static int logLinesWith(const std::string& log, const std::string& needle)
    {
        int count = 0;
        for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + needle.size()))
            ++count;
        return count;
    }

    template <typename T>
    static T field(DataBase* db, RecordHandle row, uint32_t offset)
    {
        T value;
        std::memcpy(&value, static_cast<const uint8_t*>(db->getRecordData(row)) + offset, sizeof value);
        return value;
    }

    static std::string text(DataBase* db, RecordHandle row, uint32_t offset = 0)
    {
        return static_cast<const char*>(db->getRecordData(row)) + offset;
    }

    static std::vector<RecordHandle> rows(DataBase* db, const char* table)
    {
        std::vector<RecordHandle> result;
        for (RecordHandle r = db->firstRecord(db->getTableId(table)); r; r = db->nextChild(r, 0))
            result.push_back(r);
        return result;
    }

    static std::vector<RecordHandle> children(DataBase* db, RecordHandle parent, const char* relation)
    {
        std::vector<RecordHandle> result;
        uint32_t rel = db->getRelationId(relation);
        for (RecordHandle r : db->children(parent, rel))
            result.push_back(r);
        return result;
    }

    std::filesystem::path folder;
    FSRootSystem* savedRoot = nullptr;
    DataBase* savedDatabase = nullptr;
    std::vector<DataBase*> databases;
};

} // namespace makedbtest
