/*
 * Tests the per-player object managers on their own. Owned managers hand out ids with newObject
 * from a running next id, up to OwnedObjectLimit objects, while non-owned ones only accept
 * defineObject. Ids carry the owner in their top four bits, so each manager's ids live in their
 * own 2^28 range, and running past the end of that range turns the next id into 0. The last test
 * drives random creation, definition, deletion, moves of the next id and look-ups against a
 * std::map model.
 */
#include "game/map/ObjectManager.h"
#include "MapTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Managers are handed back through release(), so unique_ptr calls that instead of delete.
struct OwnedDeleter {
    void operator()(ObjectManager* m) const { m->release(); }
};
using OwnedPtr = std::unique_ptr<OwnedObjectManager, OwnedDeleter>;
using NonOwnedPtr = std::unique_ptr<NonOwnedObjectManager, OwnedDeleter>;

ObjectEntry tagged(uint32_t lastWord)
{
    ObjectEntry e {};
    e.lastWord = lastWord;
    return e;
}

TEST(ObjectManager, first_ids_carry_the_owner_in_the_top_four_bits)
{
    struct Case {
        uint8_t player;
        ObjectId first;
    } cases[] = { { 0, 1 }, { 1, 0x10000000 }, { 4, 0x40000000 }, { 15, 0xF0000000 } };
    for (const Case& c : cases) {
        OwnedPtr m(createOwnedObjectManager(c.player));
        // Player 0 starts at 1 because 0 is the null id; any other player p starts at p << 28.
        EXPECT_EQ(m->newObject(tagged(1)), c.first) << int(c.player);
        EXPECT_EQ(m->newObject(tagged(2)), c.first + 1) << int(c.player);
        // Owned managers report flags 1 and the shared limit.
        EXPECT_EQ(m->getInfo().flags, 1u);
        EXPECT_EQ(m->getInfo().objectCount, 2u);
        EXPECT_EQ(m->getInfo().objectLimit, OwnedObjectLimit);
    }
}

TEST(ObjectManager, limit_stops_creation_until_an_object_is_deleted_and_ids_are_not_reused)
{
    OwnedPtr m(createOwnedObjectManager(0));
    // One defined object plus OwnedObjectLimit - 1 created ones fill the limit. The created ids
    // run from 1 to the limit minus 1 and never reach 0x0FFFFFF0.
    m->defineObject(0x0FFFFFF0, tagged(7)); // defined objects count towards the limit
    ObjectId last = 0;
    for (uint32_t i = 1; i < OwnedObjectLimit; ++i)
        last = m->newObject(tagged(i));
    EXPECT_EQ(last, OwnedObjectLimit - 1);
    EXPECT_EQ(m->getInfo().objectCount, OwnedObjectLimit);
    // At the limit newObject returns 0, and the count does not change.
    EXPECT_EQ(m->newObject(tagged(0)), 0u);
    EXPECT_EQ(m->getInfo().objectCount, OwnedObjectLimit);

    // Deleting frees a slot, yet the next id carries on from last + 1 instead of giving 5 back.
    m->deleteObject(5);
    EXPECT_EQ(m->getObject(5), nullptr);
    EXPECT_EQ(m->newObject(tagged(0)), last + 1);
}

TEST(ObjectManager, exhausted_range_gives_zero_and_next_id_zero)
{
    OwnedPtr m(createOwnedObjectManager(3));
    // Two ids from the end of player 3's range, 0x30000000 to 0x3FFFFFFF.
    ASSERT_TRUE(m->setNextId(0x3FFFFFFE));
    EXPECT_EQ(m->newObject(tagged(0)), 0x3FFFFFFEu);
    EXPECT_EQ(m->newObject(tagged(0)), 0x3FFFFFFFu);
    // After the last id of the range the next id becomes 0, and from then on newObject gives 0.
    EXPECT_EQ(m->getNextId(), 0u);
    EXPECT_EQ(m->newObject(tagged(0)), 0u);
    EXPECT_EQ(m->getInfo().objectCount, 2u);
}

TEST(ObjectManager, new_object_steps_past_ids_already_stored_and_never_overwrites)
{
    OwnedPtr m(createOwnedObjectManager(2));
    const ObjectId first = 0x20000000;
    m->defineObject(first, tagged(100));
    m->defineObject(first + 1, tagged(101));
    m->defineObject(first + 3, tagged(103));

    // first + 2 is the lowest free id. The following call skips the stored first + 3 and gives
    // first + 4, and the defined entries stay untouched.
    EXPECT_EQ(m->newObject(tagged(1)), first + 2);
    EXPECT_EQ(m->newObject(tagged(2)), first + 4);
    EXPECT_EQ(m->getObject(first)->lastWord, 100u);
    EXPECT_EQ(m->getObject(first + 1)->lastWord, 101u);
    EXPECT_EQ(m->getObject(first + 3)->lastWord, 103u);
    EXPECT_EQ(m->getInfo().objectCount, 5u);

    // Stored ids up to the end of the range leave nothing to give out.
    OwnedPtr full(createOwnedObjectManager(2));
    ASSERT_TRUE(full->setNextId(0x2FFFFFFE));
    full->defineObject(0x2FFFFFFE, tagged(1));
    full->defineObject(0x2FFFFFFF, tagged(2));
    // With both remaining ids already defined, newObject returns 0 and stores nothing.
    EXPECT_EQ(full->newObject(tagged(3)), 0u);
    EXPECT_EQ(full->getInfo().objectCount, 2u);
    EXPECT_EQ(full->getObject(0x2FFFFFFF)->lastWord, 2u);
}

TEST(ObjectManager, define_keeps_the_first_entry_and_refuses_the_null_id)
{
    NonOwnedPtr m(createNonOwnedObjectManager(6));
    m->defineObject(0x60000005, tagged(1));
    // The second define of the same id is ignored and id 0 is refused, so only one object is
    // counted. Deleting an id that was never stored changes nothing.
    m->defineObject(0x60000005, tagged(2));
    m->defineObject(0, tagged(3));
    EXPECT_EQ(m->getObject(0x60000005)->lastWord, 1u);
    EXPECT_FALSE(m->hasObject(0));
    m->deleteObject(0x60000099);
    const ObjectManagerInfo info = m->getInfo();
    // Non-owned managers report flags 0 and limit 0.
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(info.objectCount, 1u);
    EXPECT_EQ(info.objectLimit, 0u);
}

TEST(ObjectManager, entries_keep_their_address_while_others_come_and_go)
{
    OwnedPtr m(createOwnedObjectManager(4));
    const ObjectId id = m->newObject(tagged(42));
    ObjectEntry* address = m->getObject(id);
    // A thousand creations and 499 deletions around the entry must not move it, so the pointer
    // taken earlier stays valid.
    for (int i = 0; i < 1000; ++i)
        m->newObject(tagged(uint32_t(i)));
    for (ObjectId other = id + 1; other < id + 500; ++other)
        m->deleteObject(other);
    EXPECT_EQ(m->getObject(id), address);
    EXPECT_EQ(address->lastWord, 42u);
}

// The look-up just made is the one most likely asked again; deleting that
// object, and defining another under its id, must show at once.
TEST(ObjectManager, an_object_looked_up_then_deleted_or_replaced_is_answered_as_it_now_stands)
{
    for (uint8_t player : { uint8_t(4), uint8_t(12) }) {
        OwnedPtr m(createOwnedObjectManager(player));
        const ObjectId a = m->newObject(tagged(1));
        const ObjectId b = m->newObject(tagged(2));
        ASSERT_EQ(m->getObject(a)->lastWord, 1u);
        // a was the id looked up last, and after it is deleted the look-up must miss at once.
        m->deleteObject(a);
        EXPECT_EQ(m->getObject(a), nullptr);
        EXPECT_FALSE(m->hasObject(a));

        ASSERT_EQ(m->getObject(b)->lastWord, 2u);
        m->deleteObject(b);
        // Making new objects is likely to reuse the freed storage, so a stale pointer kept for b
        // would show another object's entry.
        for (uint32_t i = 0; i < 50; ++i)
            m->newObject(tagged(100 + i)); // the freed node is likely taken again
        m->defineObject(b, tagged(3));
        ASSERT_NE(m->getObject(b), nullptr);
        EXPECT_EQ(m->getObject(b)->lastWord, 3u);

        // Deleting another object leaves the last look-up's answer right.
        ASSERT_EQ(m->getObject(b)->lastWord, 3u);
        // Deleting a different object must not disturb the answer for b.
        m->deleteObject(b + 1);
        EXPECT_EQ(m->getObject(b)->lastWord, 3u);
        EXPECT_EQ(m->getObject(b + 1), nullptr);
    }
}

TEST(ObjectManager, set_next_id_refuses_a_stored_id_and_set_info_keeps_limit_at_least_count)
{
    OwnedPtr m(createOwnedObjectManager(0));
    const ObjectId a = m->newObject(tagged(0));
    m->newObject(tagged(0));
    // a is stored, so moving the next id onto it is refused and the next id stays 3.
    EXPECT_FALSE(m->setNextId(a));
    EXPECT_EQ(m->getNextId(), 3u);
    EXPECT_TRUE(m->setNextId(50));
    EXPECT_EQ(m->newObject(tagged(0)), 50u);

    // A limit below the count of 3 objects (ids 1, 2 and 50) is raised to 3, while a larger limit
    // is kept.
    m->setInfo({ 0, 0, 1 });
    EXPECT_EQ(m->getInfo().objectLimit, 3u);
    m->setInfo({ 0, 0, 10 });
    EXPECT_EQ(m->getInfo().objectLimit, 10u);
}

// Random creation, definition, deletion, moves of the next id and look-ups,
// each checked against a plain ordered map of what must be stored.
TEST(ObjectManager, random_operations_agree_with_a_simple_model)
{
    for (uint8_t player : { uint8_t(0), uint8_t(5) }) {
        OwnedPtr m(createOwnedObjectManager(player));
        std::map<ObjectId, uint32_t> model;
        // Model of the next id: player 0 starts at 1 and other players at the base of their range.
        const ObjectId base = player ? ObjectId(player) << 28 : 0;
        ObjectId next = base ? base : 1;
        std::mt19937 random(1234u + player);
        // Draws ids from the first 3000 of the range, so defines, deletes and look-ups often hit
        // stored ids.
        auto anyId = [&] { return base + random() % 3000u; };
        for (uint32_t step = 0; step < 100000; ++step) {
            const uint32_t op = random() % 10;
            const uint32_t tag = step + 1;
            // A next id of 0 (moved there, or past the owner's range) makes no more.
            if (op < 4 && (model.size() >= OwnedObjectLimit || next == 0)) {
                ASSERT_EQ(m->newObject(tagged(tag)), 0u) << step;
            } else if (op < 4) {
                // The manager steps past stored ids, so the model does the same before comparing.
                while (model.contains(next))
                    ++next;
                const ObjectId made = m->newObject(tagged(tag));
                ASSERT_EQ(made, next) << step;
                model[next++] = tag;
            } else if (op < 5) {
                const ObjectId id = anyId();
                m->defineObject(id, tagged(tag));
                // try_emplace keeps an existing entry just as defineObject keeps the first one,
                // and id 0 is never stored.
                if (id != 0)
                    model.try_emplace(id, tag);
            } else if (op < 8) {
                const ObjectId id = anyId();
                m->deleteObject(id);
                model.erase(id);
            } else if (op < 9) {
                const ObjectId id = anyId();
                const bool moved = m->setNextId(id);
                // Moving the next id succeeds only onto an id that is not stored.
                ASSERT_EQ(moved, !model.contains(id)) << step;
                if (moved)
                    next = id;
            } else {
                const ObjectId id = anyId();
                const ObjectEntry* entry = m->getObject(id);
                const auto it = model.find(id);
                ASSERT_EQ(entry != nullptr, it != model.end()) << step;
                ASSERT_EQ(m->hasObject(id), it != model.end()) << step;
                if (entry) {
                    ASSERT_EQ(entry->lastWord, it->second) << step;
                }
            }
            // After every step the stored count must match the model.
            ASSERT_EQ(m->getInfo().objectCount, model.size()) << step;
        }
        for (const auto& [id, tag] : model) {
            const ObjectEntry* entry = m->getObject(id);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->lastWord, tag);
        }
    }
}

} // namespace
