// The red-black trees of the indexes. Nodes are IndexLinks inside records and
// name each other by handle; the header record's data holds the extremes and
// the root, and its handle stands for the root's parent.
#include "game/db/DataBase.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {
// Word numbers in an IndexLink, as rd and wr take them.
constexpr uint32_t RIGHT = 0, LEFT = 1, PARENT = 2, COLOUR = 3;
// Words of the header node, the header record's data. The root's PARENT word holds the header
// record's own handle, so code compares parents with header but reads and writes the root and
// extremes through hd.
constexpr uint32_t RIGHTMOST = 0, LEFTMOST = 1, ROOT = 2;
constexpr uint32_t RED = 2, BLACK = 1;
// The RecordHeader word holding the data handle: rd(header, DATA) gives the header node.
constexpr uint32_t DATA = 3;

template <typename T> T load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Compares unsigned bytes up to the first difference or the end of a, and a proper prefix is less:
// "ab" against "abc" stops at 0 < 'c' and answers 1.
int textLess(const void* a, const void* b) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return *x < *y ? 1 : 0;
}

// Calls walk with the comparator as a function object the compiler can
// inline: the descents spend most of their time comparing. The comparisons
// are written out here, since the compiler kept calling the named functions.
template <typename Walk> auto withComparator(KeyComparator less, Walk&& walk) {
    using Args = const void*;
    // Matched by address, so only these four get an inlined body; lessDouble, lessI64 and any
    // other comparator go through the pointer in the last line.
    if (less == DataBase::lessU32)
        return walk([](Args a, Args b) { return int(load<uint32_t>(a) < load<uint32_t>(b)); });
    if (less == DataBase::lessU16)
        return walk([](Args a, Args b) { return int(load<uint16_t>(a) < load<uint16_t>(b)); });
    if (less == DataBase::lessText)
        return walk([](Args a, Args b) { return textLess(a, b); });
    if (less == DataBase::lessU8)
        return walk([](Args a, Args b) { return int(load<uint8_t>(a) < load<uint8_t>(b)); });
    return walk(less);
}

// Nodes name the record data through the record header, but the data always
// follows the links in the same slot (the snapshot reader checks it), so a
// node's key is at a fixed distance from the node: one page look-up a step.
// Answers the last node whose key is not less than k, or 0.
template <typename Less>
RecordHandle lowerBoundNode(const DataBase& db, RecordHandle root, uint32_t toKey, const uint8_t* k,
                            Less less) {
    // Each node not less than k is remembered and sends the walk left, so y ends at the first such
    // node in key order: with keys 3, 5, 5, 8 and k = 5 it is the first 5, the earliest inserted.
    RecordHandle y = 0;
    for (RecordHandle cur = root; cur != 0;) {
        const uint8_t* node = static_cast<const uint8_t*>(db.resolve(cur));
        if (!less(node + toKey, k)) {
            y = cur;
            cur = load<uint32_t>(node + 4 * LEFT);
        } else {
            cur = load<uint32_t>(node + 4 * RIGHT);
        }
    }
    return y;
}

// The parent a new key hangs from (0 for an empty tree) and whether it goes
// to its left; equal keys go after those already in.
template <typename Less>
std::pair<RecordHandle, bool> insertionPlace(const DataBase& db, RecordHandle root, uint32_t toKey,
                                             const uint8_t* key, Less less) {
    RecordHandle y = 0;
    bool goLeft = false;
    for (RecordHandle cur = root; cur != 0;) {
        y = cur;
        const uint8_t* node = static_cast<const uint8_t*>(db.resolve(cur));
        // Goes left only when strictly less, so a key equal to a node goes right and lands after
        // it in order.
        goLeft = less(key, node + toKey) != 0;
        cur = load<uint32_t>(node + 4 * (goLeft ? LEFT : RIGHT));
    }
    return {y, goLeft};
}
} // namespace

// ---- comparators -----------------------------------------------------------

int DataBase::lessText(const void* a, const void* b) { return textLess(a, b); }

// Each answers 1 only for strictly less, so equal keys answer 0 both ways.
int DataBase::lessU32(const void* a, const void* b) { return load<uint32_t>(a) < load<uint32_t>(b); }
int DataBase::lessU16(const void* a, const void* b) { return load<uint16_t>(a) < load<uint16_t>(b); }
int DataBase::lessU8(const void* a, const void* b) { return load<uint8_t>(a) < load<uint8_t>(b); }
int DataBase::lessI64(const void* a, const void* b) { return load<int64_t>(a) < load<int64_t>(b); }

int DataBase::lessDouble(const void* a, const void* b) {
    double x = load<double>(a), y = load<double>(b);
    return (x < y || std::isnan(x) || std::isnan(y)) ? 1 : 0;
}


// rotate(x, header, LEFT) lifts x's right child y, gives y's left subtree to x as its right and
// makes x y's left child. A root's parent is the header record, so a new root is written into hd.
void DataBase::rotate(RecordHandle x, RecordHandle header, uint32_t side) {
    const uint32_t other = side == LEFT ? RIGHT : LEFT;
    RecordHandle hd = rd(header, DATA);
    RecordHandle y = rd(x, other);
    RecordHandle inner = rd(y, side);
    wr(x, other, inner);
    if (inner)
        wr(inner, PARENT, x);
    RecordHandle xp = rd(x, PARENT);
    wr(y, PARENT, xp);
    if (xp == header)
        wr(hd, ROOT, y);
    else if (rd(xp, side) == x)
        wr(xp, side, y);
    else
        wr(xp, other, y);
    wr(y, side, x);
    wr(x, PARENT, y);
}

void DataBase::rebalanceAfterInsert(RecordHandle x, RecordHandle header) {
    RecordHandle hd = rd(header, DATA);
    wr(x, COLOUR, RED);
    // The root stays black, so a red parent is never the root and xpp is a real node.
    while (x != rd(hd, ROOT) && rd(rd(x, PARENT), COLOUR) == RED) {
        RecordHandle xp = rd(x, PARENT);
        RecordHandle xpp = rd(xp, PARENT);
        // The same steps on either side, mirrored.
        const uint32_t near = xp == rd(xpp, LEFT) ? LEFT : RIGHT;
        const uint32_t far = near == LEFT ? RIGHT : LEFT;
        RecordHandle uncle = rd(xpp, far);
        // Red uncle: move the grandparent's black down to both its children and go on two levels
        // up.
        if (uncle && rd(uncle, COLOUR) == RED) {
            wr(xp, COLOUR, BLACK);
            wr(uncle, COLOUR, BLACK);
            wr(xpp, COLOUR, RED);
            x = xpp;
        } else {
            // An inner grandchild is first rotated outward; then recolouring and rotating the
            // grandparent gives a black subtree root, which ends the loop.
            if (x == rd(xp, far)) {
                x = xp;
                rotate(x, header, near);
                xp = rd(x, PARENT);
            }
            wr(xp, COLOUR, BLACK);
            wr(xpp, COLOUR, RED);
            rotate(xpp, header, far);
        }
    }
    wr(rd(hd, ROOT), COLOUR, BLACK);
}

// y is the node that leaves its place: z itself with at most one child, else z's successor, which
// has no left child; x, possibly 0, moves up into y's place. z's own words are left for the
// caller.
void DataBase::rebalanceForErase(RecordHandle z, RecordHandle header) {
    const RecordHandle hd = rd(header, DATA);
    auto isBlack = [&](RecordHandle n) { return n == 0 || rd(n, COLOUR) == BLACK; };
    RecordHandle y = z, x = 0, xParent = 0;
    if (rd(y, LEFT) == 0) {
        x = rd(y, RIGHT);
    } else if (rd(y, RIGHT) == 0) {
        x = rd(y, LEFT);
    } else {
        y = rd(y, RIGHT);
        while (rd(y, LEFT))
            y = rd(y, LEFT);
        x = rd(y, RIGHT);
    }
    const RecordHandle zp = rd(z, PARENT);
    // z has two children here, so it is neither extreme and the header's leftmost and rightmost
    // stay.
    if (y != z) {
        // the successor y takes z's place and colour
        wr(rd(z, LEFT), PARENT, y);
        wr(y, LEFT, rd(z, LEFT));
        // A deeper successor leaves its parent, which takes x on its left; if y was z's right
        // child it keeps its right subtree and x's parent is y.
        if (y != rd(z, RIGHT)) {
            xParent = rd(y, PARENT);
            if (x)
                wr(x, PARENT, xParent);
            wr(xParent, LEFT, x);
            wr(y, RIGHT, rd(z, RIGHT));
            wr(rd(z, RIGHT), PARENT, y);
        } else {
            xParent = y;
        }
        if (rd(hd, ROOT) == z)
            wr(hd, ROOT, y);
        else if (rd(zp, LEFT) == z)
            wr(zp, LEFT, y);
        else
            wr(zp, RIGHT, y);
        wr(y, PARENT, zp);
        // y takes z's colour along with its place; y then names z, whose word now holds the colour
        // that really left.
        uint32_t c = rd(y, COLOUR);
        wr(y, COLOUR, rd(z, COLOUR));
        wr(z, COLOUR, c);
        y = z; // the colour that left the tree
    } else {
        // xParent is kept apart because x may be 0.
        xParent = zp;
        if (x)
            wr(x, PARENT, zp);
        if (rd(hd, ROOT) == z)
            wr(hd, ROOT, x);
        else if (rd(zp, LEFT) == z)
            wr(zp, LEFT, x);
        else
            wr(zp, RIGHT, x);
        // The leftmost has no left child, so the new one is the smallest of x's subtree, or z's
        // parent; for the last node that is the header record, and the next insert rewrites all
        // three words.
        if (rd(hd, LEFTMOST) == z) {
            if (rd(z, RIGHT) == 0) {
                wr(hd, LEFTMOST, zp);
            } else {
                RecordHandle m = x;
                while (rd(m, LEFT))
                    m = rd(m, LEFT);
                wr(hd, LEFTMOST, m);
            }
        }
        if (rd(hd, RIGHTMOST) == z) {
            if (rd(z, LEFT) == 0) {
                wr(hd, RIGHTMOST, zp);
            } else {
                RecordHandle m = x;
                while (rd(m, RIGHT))
                    m = rd(m, RIGHT);
                wr(hd, RIGHTMOST, m);
            }
        }
    }
    // Removing red keeps every path's black count; removing black leaves x's side one short. A 0 x
    // counts as black.
    if (rd(y, COLOUR) != RED) {
        while (x != rd(hd, ROOT) && isBlack(x)) {
            // The same steps on either side, mirrored.
            const uint32_t near = x == rd(xParent, LEFT) ? LEFT : RIGHT;
            const uint32_t far = near == LEFT ? RIGHT : LEFT;
            RecordHandle w = rd(xParent, far);
            // A red sibling is rotated above the parent, leaving x a black sibling.
            if (rd(w, COLOUR) == RED) {
                wr(w, COLOUR, BLACK);
                wr(xParent, COLOUR, RED);
                rotate(xParent, header, near);
                w = rd(xParent, far);
            }
            // Both nephews black: redden the sibling so both sides are short and carry the
            // shortage up.
            if (isBlack(rd(w, near)) && isBlack(rd(w, far))) {
                wr(w, COLOUR, RED);
                x = xParent;
                xParent = rd(xParent, PARENT);
            } else {
                // A black far nephew means the near one is red: rotate it up so the far one is
                // red; then the rotation of the parent toward x adds the missing black and ends
                // the fix-up.
                if (isBlack(rd(w, far))) {
                    wr(rd(w, near), COLOUR, BLACK);
                    wr(w, COLOUR, RED);
                    rotate(w, header, far);
                    w = rd(xParent, far);
                }
                wr(w, COLOUR, rd(xParent, COLOUR));
                wr(xParent, COLOUR, BLACK);
                if (rd(w, far))
                    wr(rd(w, far), COLOUR, BLACK);
                rotate(xParent, header, near);
                break;
            }
        }
        if (x)
            wr(x, COLOUR, BLACK);
    }
}

// The stamp moves before the tree changes; the zeroed words leave colour 0, which updateIndexes
// and nextInIndex read as not in the tree.
void DataBase::eraseFromIndex(const INDEX_DESC& index, RecordHandle record) {
    RecordHandle x = record + index.linkOffset;
    indexChanged(index.id);
    rebalanceForErase(x, index.header);
    for (uint32_t w = 0; w < 4; ++w)
        wr(x, w, 0);
}

void DataBase::insertIntoIndex(const INDEX_DESC& index, RecordHandle record) {
    const RecordHandle header = index.header;
    const RecordHandle hd = rd(header, DATA);
    indexChanged(index.id);
    const KeyComparator less = comparators[index.comparatorKind];
    const uint32_t keyOffset = index.keyField.offset;
    const uint8_t* key = static_cast<const uint8_t*>(getRecordData(record)) + keyOffset;
    const RecordHandle x = record + index.linkOffset;
    // Distance from node to key: the data starts recordSize bytes into the slot, the node
    // linkOffset bytes in. E.g. recordSize 48, linkOffset 32, key at 16 gives 32.
    const uint32_t toKey = tables[index.table].recordSize - index.linkOffset + keyOffset;

    auto [y, goLeft] = withComparator(less, [&](auto inlined) {
        return insertionPlace(*this, rd(hd, ROOT), toKey, key, inlined);
    });
    // Empty tree: the node hangs from the header record and is root and both extremes.
    if (y == 0)
        y = header;
    wr(x, RIGHT, 0);
    wr(x, LEFT, 0);
    wr(x, PARENT, y);
    if (y == header) {
        wr(hd, ROOT, x);
        wr(hd, LEFTMOST, x);
        wr(hd, RIGHTMOST, x);
    } else if (goLeft) {
        wr(y, LEFT, x);
        if (rd(hd, LEFTMOST) == y)
            wr(hd, LEFTMOST, x);
    } else {
        wr(y, RIGHT, x);
        if (rd(hd, RIGHTMOST) == y)
            wr(hd, RIGHTMOST, x);
    }
    rebalanceAfterInsert(x, header);
}

// A node already in the tree (colour not 0) is erased first, so a changed key moves to its new
// place after any equal keys; a node not in it is just inserted.
int DataBase::updateIndexes(RecordHandle record) {
    if (record == 0)
        return 0;
    const uint32_t table = tableOf(record);
    for (size_t i = 0; i < tables[table].indexIds.size(); ++i) {
        const INDEX_DESC& ix = indexes[tables[table].indexIds[i]];
        if (rd(record + ix.linkOffset, COLOUR) != 0)
            eraseFromIndex(ix, record);
        insertIntoIndex(ix, record);
    }
    return 1;
}

// keyOffset places the key both in the probe, laid out like record data, and in each node's data;
// less must order the tree as the index's own comparator does. Answers the record, not the node.
RecordHandle DataBase::lowerBound(uint32_t index, const void* key, uint32_t keyOffset,
                                  KeyComparator less) {
    if (index == 0 || index >= indexes.size() || key == nullptr)
        return 0;
    const INDEX_DESC& ix = indexes[index];
    const uint8_t* k = static_cast<const uint8_t*>(key) + keyOffset;
    const uint32_t toKey = tables[ix.table].recordSize - ix.linkOffset + keyOffset;
    const RecordHandle y = withComparator(less, [&](auto inlined) {
        return lowerBoundNode(*this, rd(rd(ix.header, DATA), ROOT), toKey, k, inlined);
    });
    return y ? y - ix.linkOffset : 0;
}

RecordHandle DataBase::findByKey(uint32_t index, const void* key) {
    if (index == 0 || index >= indexes.size())
        return 0;
    const INDEX_DESC& ix = indexes[index];
    // Entry 0 has kind -1; a kind beyond the registered comparators also answers 0.
    if (ix.comparatorKind < 0 || static_cast<size_t>(ix.comparatorKind) >= comparators.size())
        return 0;
    return lowerBound(index, key, ix.keyField.offset, comparators[ix.comparatorKind]);
}

// With a right subtree the successor is that subtree's leftmost node; else climb while coming up
// from a right child. Reaching the header record means the record was last.
RecordHandle DataBase::nextInIndex(uint32_t index, RecordHandle record) {
    if (record == 0 || index == 0 || index >= indexes.size())
        return 0;
    const INDEX_DESC& ix = indexes[index];
    RecordHandle x = record + ix.linkOffset;
    if (rd(x, COLOUR) == 0)
        return 0; // not in the tree
    if (rd(x, RIGHT)) {
        x = rd(x, RIGHT);
        while (rd(x, LEFT))
            x = rd(x, LEFT);
        return x - ix.linkOffset;
    }
    RecordHandle p = rd(x, PARENT);
    while (p != ix.header && x == rd(p, RIGHT)) {
        x = p;
        p = rd(p, PARENT);
    }
    return p == ix.header ? 0 : p - ix.linkOffset;
}

// ---- lookups at fixed key positions ------------------------------------------

namespace {
uint16_t u16Key(const void* p, uint32_t offset) {
    return load<uint16_t>(static_cast<const uint8_t*>(p) + offset);
}
} // namespace

// A lower bound may land on a larger key, so the key must match: probe 7 over keys 5, 9 finds 9
// and answers 0.
RecordHandle DataBase::findByU16Key(uint32_t index, const void* key) {
    RecordHandle r = lowerBound(index, key, 16, lessU16);
    return r && u16Key(getRecordData(r), 16) == u16Key(key, 16) ? r : 0;
}

RecordHandle DataBase::findByU16KeyAt42(uint32_t index, const void* key) {
    RecordHandle r = lowerBound(index, key, 42, lessU16);
    return r && u16Key(getRecordData(r), 42) == u16Key(key, 42) ? r : 0;
}

// strcmp and the unsigned-byte order agree on whether two strings are equal.
RecordHandle DataBase::findByStringKey(uint32_t index, const void* key) {
    RecordHandle r = lowerBound(index, key, 24, lessText);
    if (!r)
        return 0;
    const char* a = static_cast<const char*>(getRecordData(r)) + 24;
    const char* b = static_cast<const char*>(key) + 24;
    return std::strcmp(a, b) == 0 ? r : 0;
}

RecordHandle DataBase::findByString(uint32_t index, const char* text) {
    RecordHandle r = lowerBound(index, text, 0, lessText);
    return r && std::strcmp(static_cast<const char*>(getRecordData(r)), text) == 0 ? r : 0;
}

// No equality test: the record found may have a larger key.
RecordHandle DataBase::findByU32Key(uint32_t index, const void* key) {
    return lowerBound(index, key, 0, lessU32);
}

RecordHandle DataBase::findByU8Key(uint32_t index, const void* key) {
    return lowerBound(index, key, 0, lessU8);
}

RecordHandle DataBase::findFromU16Key(uint32_t index, const void* key) {
    return lowerBound(index, key, 16, lessU16);
}
