// Compiles the readable database schema into the binary definition file that
// the database loader reads (chunks of database, tables with their fields and
// indexes, relations). Refuses a schema the loader would silently misread.
//   dbschema SCHEMA OUT
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each chunk opens with one of these tags, then the size of its fixed part: 16 for the database
// chunk's name, and 28 for a table or relation chunk (a 16-byte name and three words).
constexpr uint32_t chunkDatabase = 0xDABA0001;
constexpr uint32_t chunkTable = 0xDABA0002;
constexpr uint32_t chunkRelation = 0xDABA0003;
// Every name in the output takes 16 bytes, zero-padded by putName.
constexpr size_t nameField = 16;
// Page size minus the row header: a row must fit one 4,096-byte page even
// before its relation and index slots are added.
constexpr uint32_t maxRecordSize = 4096 - 16;

// One field line. For bit types, size holds the bit number plus one and width the bytes of the
// word holding the bit; for other types size and width are equal.
struct Field {
    std::string name;
    uint32_t offset = 0, type = 0, size = 0;
    uint32_t width = 0; // bytes covered in the record
};

// Both names are already cut by stored, so field compares directly with Field::name.
struct Index {
    std::string name, field;
};

struct Table {
    std::string name;
    uint32_t recordSize = 0;
    std::vector<Field> fields;
    std::vector<Index> indexes;
};

// parent and child hold table ids as assigned in parse (table position plus 4), not names.
struct Relation {
    std::string name;
    uint32_t parent = 0, child = 0, flags = 0;
};

struct Schema {
    std::string database;
    std::vector<Table> tables;
    std::vector<Relation> relations;
};

struct Error {
    std::string text;
};

// main catches the Error and puts the schema path in front, giving "SCHEMA:line N: text".
[[noreturn]] void fail(int line, const std::string& text)
{
    throw Error{"line " + std::to_string(line) + ": " + text};
}

// Accepts 1 to 9 decimal digits only, with no sign or spaces, so the largest value, 999,999,999,
// cannot overflow uint32_t.
bool parseUnsigned(const std::string& text, uint32_t& out)
{
    if (text.empty() || text.size() > 9)
        return false;
    uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + uint32_t(c - '0');
    }
    out = v;
    return true;
}

// The database keeps and compares the first 15 characters of every name, so a
// longer name is stored cut; two names may not share those 15 characters.
constexpr size_t significant = nameField - 1;

// Names of 15 characters or fewer come back unchanged; every name goes through here before it is
// compared or written.
std::string stored(const std::string& name)
{
    return name.substr(0, significant);
}

// By the type codes in parseField these are u8, u16, u32, text, f64 and i64; chars, raw, f32 and
// the bit types cannot carry an index.
bool indexable(uint32_t type)
{
    return type == 2 || type == 3 || type == 4 || type == 5 || type == 10 || type == 11;
}

// Words are NAME TYPE OFFSET, or NAME TYPE SIZE OFFSET for chars/raw/text, or NAME TYPE BIT OFFSET
// for bit types. Example "flags bit16 3 40": type 8, width 2, bit 3 so size 4, offset 40.
Field parseField(int line, const std::vector<std::string>& w)
{
    Field f;
    f.name = stored(w[0]);
    if (w.size() < 3)
        fail(line, "field '" + f.name + "' needs a type and an offset");
    const std::string& type = w[1];
    static const std::map<std::string, std::pair<uint32_t, uint32_t>> fixed = {
        {"u8", {2, 1}}, {"u16", {3, 2}}, {"u32", {4, 4}}, {"f64", {10, 8}}, {"i64", {11, 8}}, {"f32", {12, 4}}};
    static const std::map<std::string, uint32_t> sized = {{"chars", 0}, {"raw", 1}, {"text", 5}};
    static const std::map<std::string, std::pair<uint32_t, uint32_t>> bits = {
        {"bit8", {7, 1}}, {"bit16", {8, 2}}, {"bit32", {9, 4}}};
    // Index of the offset word; sized and bit types move it one word right.
    size_t offsetWord = 2;
    if (auto it = fixed.find(type); it != fixed.end()) {
        f.type = it->second.first;
        f.size = f.width = it->second.second;
    } else if (auto its = sized.find(type); its != sized.end()) {
        f.type = its->second;
        if (w.size() < 4 || !parseUnsigned(w[2], f.size) || f.size == 0)
            fail(line, "field '" + f.name + "': " + type + " needs a size above 0");
        f.width = f.size;
        offsetWord = 3;
    } else if (auto itb = bits.find(type); itb != bits.end()) {
        f.type = itb->second.first;
        f.width = itb->second.second;
        uint32_t bit = 0;
        // The bit must lie inside the word: bit16 gives width 2, so bits 0 to 15 pass and 16
        // fails.
        if (w.size() < 4 || !parseUnsigned(w[2], bit) || bit >= f.width * 8)
            fail(line, "field '" + f.name + "': bit number out of range");
        f.size = bit + 1;
        offsetWord = 3;
    } else {
        fail(line, "unknown field type '" + type + "'");
    }
    // Exactly one word may follow the offset's position, so trailing words are refused too.
    if (w.size() != offsetWord + 1 || !parseUnsigned(w[offsetWord], f.offset))
        fail(line, "field '" + f.name + "': bad offset");
    return f;
}

// Runs once per table, after its last field and index line, so checks see every field; all errors
// are reported at the table's own line.
void checkTable(int line, const Table& t)
{
    std::set<std::string> names;
    for (size_t i = 0; i < t.fields.size(); ++i) {
        const Field& f = t.fields[i];
        if (!names.insert(f.name).second)
            fail(line, "table " + t.name + ": field '" + f.name + "' twice (in its first 15 characters)");
        // Widened to 64 bits so an offset near the uint32_t limit plus the width cannot wrap past
        // the test.
        if (uint64_t(f.offset) + f.width > t.recordSize)
            fail(line, "table " + t.name + ": field '" + f.name + "' ends beyond the record size");
        for (size_t j = 0; j < i; ++j) {
            const Field& g = t.fields[j];
            // Bit fields of the same bit type at the same offset share one word and are only told
            // apart by their bit; bit fields of different bit types still go through the overlap
            // test.
            bool bitsOfOneWord = f.type >= 7 && f.type <= 9 && f.type == g.type && f.offset == g.offset;
            if (bitsOfOneWord) {
                if (f.size == g.size)
                    fail(line, "table " + t.name + ": fields '" + g.name + "' and '" + f.name + "' share a bit");
                continue;
            }
            // Half-open byte ranges: offsets 0 width 4 and 3 width 2 overlap; 0 width 4 and 4
            // width 2 do not.
            if (f.offset < g.offset + g.width && g.offset < f.offset + f.width)
                fail(line, "table " + t.name + ": fields '" + g.name + "' and '" + f.name + "' overlap");
        }
    }
    // An index may only name a field of its own table, and that field's type must pass indexable.
    for (const Index& ix : t.indexes) {
        const Field* found = nullptr;
        for (const Field& f : t.fields)
            if (f.name == ix.field)
                found = &f;
        if (!found)
            fail(line, "index " + ix.name + ": table " + t.name + " has no field '" + ix.field + "'");
        if (!indexable(found->type))
            fail(line, "index " + ix.name + ": field '" + ix.field + "' cannot be indexed");
    }
}

// Reads line by line; an unindented line is a database, table or relation line and ends any open
// table; an indented line is an index or field of the table opened last.
Schema parse(std::istream& in)
{
    Schema s;
    std::map<std::string, uint32_t> tableIds;
    std::set<std::string> relationNames, indexNames;
    Table* current = nullptr;
    int tableLine = 0;
    std::string text;
    int line = 0;
    // Called on every unindented line and at the end, so each table is checked exactly once.
    auto closeTable = [&] {
        if (current)
            checkTable(tableLine, *current);
        current = nullptr;
    };
    while (std::getline(in, text)) {
        ++line;
        // Everything from '#' on is a comment; a line left with no words is skipped.
        if (auto hash = text.find('#'); hash != std::string::npos)
            text.erase(hash);
        std::istringstream ws(text);
        std::vector<std::string> w;
        for (std::string word; ws >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        // text is not empty here because w has a word, so text[0] is valid.
        bool indented = text[0] == ' ' || text[0] == '\t';
        if (!indented)
            closeTable();
        if (w[0] == "database" && !indented) {
            if (!s.database.empty() || w.size() != 2)
                fail(line, "one 'database NAME' line is allowed");
            s.database = stored(w[1]);
        } else if (w[0] == "table" && !indented) {
            if (s.database.empty())
                fail(line, "'database' must come first");
            if (w.size() != 3)
                fail(line, "table NAME RECORDSIZE");
            Table t;
            t.name = stored(w[1]);
            if (tableIds.count(t.name))
                fail(line, "table '" + w[1] + "' twice (in its first 15 characters)");
            if (!parseUnsigned(w[2], t.recordSize) || t.recordSize == 0 || t.recordSize > maxRecordSize)
                fail(line, "table " + t.name + ": bad record size");
            // The database hands out ids 1 to 3 to its own system tables.
            tableIds[t.name] = uint32_t(s.tables.size()) + 4;
            // The table is also found under its full spelling, so a relation may name it either
            // way.
            tableIds[w[1]] = tableIds[t.name];
            s.tables.push_back(t);
            // This pointer into s.tables stays valid because the next table line is unindented and
            // clears it through closeTable before push_back can reallocate.
            current = &s.tables.back();
            tableLine = line;
        } else if (w[0] == "relation" && !indented) {
            if (w.size() != 4 && w.size() != 5)
                fail(line, "relation NAME PARENT CHILD [FLAGS]");
            Relation r;
            r.name = stored(w[1]);
            if (!relationNames.insert(r.name).second)
                fail(line, "relation '" + w[1] + "' twice (in its first 15 characters)");
            // A relation can only refer to tables defined above it.
            if (!tableIds.count(w[2]) || !tableIds.count(w[3]))
                fail(line, "relation " + r.name + " names an undefined table");
            r.parent = tableIds[w[2]];
            r.child = tableIds[w[3]];
            // Without a fifth word the flags stay 0.
            if (w.size() == 5 && !parseUnsigned(w[4], r.flags))
                fail(line, "relation " + r.name + ": bad flags");
            s.relations.push_back(r);
        } else if (indented && current && w[0] == "index") {
            if (w.size() != 3)
                fail(line, "index NAME FIELD");
            // Index names must be unique across all tables, not just within one.
            if (!indexNames.insert(stored(w[1])).second)
                fail(line, "index '" + w[1] + "' twice (in its first 15 characters)");
            // The field name is cut here so checkTable can match it against stored field names.
            current->indexes.push_back({stored(w[1]), stored(w[2])});
        } else if (indented && current) {
            current->fields.push_back(parseField(line, w));
        } else {
            fail(line, "unexpected '" + w[0] + "'");
        }
    }
    closeTable();
    // An empty schema reaches the end with no database name and is refused here.
    if (s.database.empty())
        throw Error{"no 'database' line"};
    return s;
}

// Little-endian, low byte first.
void putU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

// Every name passed here went through stored, so it has at most 15 bytes and at least one zero
// byte follows it.
void putName(std::string& out, const std::string& name)
{
    std::string field(nameField, '\0');
    field.replace(0, name.size(), name);
    out += field;
}

// Writes the database chunk, then per table a chunk with its field count, index count and record
// size followed by 28 bytes per field (name, offset, type, size) and 32 per index (two names),
// then the relation chunks.
std::string compile(const Schema& s)
{
    std::string out;
    putU32(out, chunkDatabase);
    putU32(out, 16);
    putName(out, s.database);
    for (const Table& t : s.tables) {
        putU32(out, chunkTable);
        putU32(out, 28);
        putName(out, t.name);
        putU32(out, uint32_t(t.fields.size()));
        putU32(out, uint32_t(t.indexes.size()));
        putU32(out, t.recordSize);
        for (const Field& f : t.fields) {
            putName(out, f.name);
            putU32(out, f.offset);
            putU32(out, f.type);
            putU32(out, f.size);
        }
        for (const Index& ix : t.indexes) {
            putName(out, ix.name);
            putName(out, ix.field);
        }
    }
    for (const Relation& r : s.relations) {
        putU32(out, chunkRelation);
        putU32(out, 28);
        putName(out, r.name);
        putU32(out, r.parent);
        putU32(out, r.child);
        putU32(out, r.flags);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: dbschema SCHEMA OUT\n");
        return 1;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "dbschema: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        // OUT is opened only after parse and compile succeed, so a schema error leaves an existing
        // OUT untouched.
        std::string bytes = compile(parse(in));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "dbschema: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s:%s\n", argv[1], e.text.c_str());
        return 1;
    }
    return 0;
}
