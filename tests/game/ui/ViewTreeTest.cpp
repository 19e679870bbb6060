/*
 * Checks the view tree of IGViewBase and IGViewEnvironment: sibling links and front-to-back order,
 * moves to the top or to a depth, lookup by id and by point, and absolute positions with clipping.
 * It also covers rectangle intersection, animation steps driven by the root clock, paint and
 * broadcast order, deletion reported to the root, notify routing, input forwarding up the tree,
 * and the inert services of a tree with no environment. ProbeView records the calls made on it in
 * a shared CallLog, and each test compares the recorded order.
 */
#include "ProbeView.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Walks firstChild and next from the front. At each step it checks that prev points at the
// previously visited sibling and that parent points back at the given view, so every order check
// also checks the links.
std::vector<IGViewBase*> childrenFrontToBack(IGViewBase* parent)
{
    std::vector<IGViewBase*> out;
    IGViewBase* previous = nullptr;
    for (IGViewBase* c = parent->firstChild; c; c = c->next) {
        EXPECT_EQ(c->prev, previous);
        EXPECT_EQ(c->parent, parent);
        out.push_back(c);
        previous = c;
    }
    return out;
}

// A new child goes in front of its siblings, so creating a then b gives b, a; moveTop then brings
// a back to the front.
TEST(ViewTree, new_children_go_in_front_and_move_top_brings_one_back_with_consistent_links)
{
    CallLog log;
    IGViewEnvironment root({0, 0, 100, 100});
    auto* a = new ProbeView(log, "a", 1, &root, {0, 0, 10, 10});
    auto* b = new ProbeView(log, "b", 2, &root, {0, 0, 10, 10});
    EXPECT_EQ(childrenFrontToBack(&root), (std::vector<IGViewBase*>{b, a}));
    a->moveTop();
    EXPECT_EQ(childrenFrontToBack(&root), (std::vector<IGViewBase*>{a, b}));
    // c enters at the front (c, a, b), then b is raised past both, giving b, c, a.
    auto* c = new ProbeView(log, "c", 3, &root, {0, 0, 10, 10});
    b->moveTop();
    EXPECT_EQ(childrenFrontToBack(&root), (std::vector<IGViewBase*>{b, c, a}));
    EXPECT_EQ(a->environment, &root);
    // A view with no parent is its own environment, and moveTop leaves it parentless.
    IGViewBase orphan(9, nullptr, {0, 0, 1, 1});
    orphan.moveTop();
    EXPECT_EQ(orphan.environment, &orphan);
    EXPECT_EQ(orphan.parent, nullptr);
}

// A view brought to the front goes back to the place it had, counted from
// the front; a count past the last sibling puts it behind all.
TEST(ViewTree, move_to_depth_puts_a_view_back_behind_so_many_siblings)
{
    // moved is created first and the others after it in the order 3, 2, 1, so before the move the
    // order is 1, 2, 3, 4 and moved sits at depth 3. moveToDepth(n) puts it behind n siblings; 9
    // is past the last one, so it goes to the back and depth stays at 3.
    const struct {
        int32_t count;
        std::vector<int32_t> order;  // ids from front to back
    } cases[] = {
        {0, {4, 1, 2, 3}}, {1, {1, 4, 2, 3}}, {2, {1, 2, 4, 3}}, {3, {1, 2, 3, 4}}, {9, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        CallLog log;
        IGViewEnvironment root({0, 0, 100, 100});
        auto* moved = new ProbeView(log, "moved", 4, &root, {0, 0, 10, 10});
        for (int32_t id : {3, 2, 1})
            new ProbeView(log, "other", id, &root, {0, 0, 10, 10});
        EXPECT_EQ(moved->depth(), 3);
        moved->moveToDepth(c.count);
        std::vector<int32_t> ids;
        for (IGViewBase* v : childrenFrontToBack(&root))
            ids.push_back(v->id);
        EXPECT_EQ(ids, c.order);
        EXPECT_EQ(moved->depth(), std::min(c.count, 3));
    }
    // With no siblings, depth is 0 whatever count is asked for.
    IGViewBase orphan(9, nullptr, {0, 0, 1, 1});
    orphan.moveToDepth(2);
    EXPECT_EQ(orphan.parent, nullptr);
    EXPECT_EQ(orphan.depth(), 0);
}

// Two children share id 5, and the one in front is found. Id 6 exists only as a grandchild, so the
// root does not find it while back does.
TEST(ViewTree, child_from_id_searches_direct_children_front_first)
{
    CallLog log;
    IGViewEnvironment root({0, 0, 100, 100});
    auto* back = new ProbeView(log, "back", 5, &root, {0, 0, 10, 10});
    auto* front = new ProbeView(log, "front", 5, &root, {0, 0, 10, 10});
    new ProbeView(log, "grandchild", 6, back, {0, 0, 1, 1});
    EXPECT_EQ(root.childFromID(5), front);
    EXPECT_EQ(root.childFromID(6), nullptr);
    EXPECT_EQ(back->childFromID(6)->id, 6);
}

TEST(ViewTree, hit_test_edges_compare_as_signed_numbers)
{
    CallLog log;
    IGViewEnvironment root({0, 0, 100, 100});
    auto* v = new ProbeView(log, "v", 1, &root, {-20, 10, 30, 40});
    struct Case {
        Point<int> p;
        bool hit;
    };
    // The rectangle -20,10 30x40 covers x from -20 to 9 and y from 10 to 49: left and top edges
    // are inside, right and bottom edges are outside. -1,20 is inside, which only holds if the
    // edges compare as signed values.
    const Case cases[] = {
        {{-20, 10}, true}, {{9, 49}, true}, {{10, 10}, false}, {{0, 50}, false},
        {{-21, 20}, false}, {{0, 9}, false}, {{-1, 20}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root.childFromPoint(c.p) == v, c.hit) << c.p.x << "," << c.p.y;
}

TEST(ViewTree, the_search_descends_into_the_first_taking_child_and_never_tries_its_siblings)
{
    CallLog log;
    IGViewEnvironment root({0, 0, 200, 200});
    auto* behind = new ProbeView(log, "behind", 1, &root, {0, 0, 100, 100});
    auto* front = new ProbeView(log, "front", 2, &root, {0, 0, 50, 50});
    auto* inner = new ProbeView(log, "inner", 3, front, {10, 10, 5, 5});
    // 30,30 lies in both front and behind, and front wins as the nearer sibling. 150,150 lies in
    // no child, so the root answers for itself.
    EXPECT_EQ(root.childFromPoint({12, 12}), inner);
    EXPECT_EQ(root.childFromPoint({30, 30}), front);  // behind also holds it
    EXPECT_EQ(root.childFromPoint({70, 70}), behind);
    EXPECT_EQ(root.childFromPoint({150, 150}), &root);
    // With refuseHits set, front and its child inner are both passed over, and the search falls to
    // behind.
    front->refuseHits = true;
    EXPECT_EQ(root.childFromPoint({12, 12}), behind);
    front->refuseHits = false;
    // Hiding front and deactivating it are each checked on their own, and both are restored after
    // each pass.
    for (bool hide : {true, false}) {
        if (hide)
            front->setVisible(false);
        else
            front->setActive(false);
        EXPECT_EQ(root.childFromPoint({12, 12}), behind) << hide;
        front->setVisible(true);
        front->setActive(true);
    }
}

TEST(ViewTree, absolute_positions_add_every_ancestor_and_clip_by_each)
{
    CallLog log;
    IGViewEnvironment root({0, 0, 100, 100});
    auto* dialog = new ProbeView(log, "d", 1, &root, {50, 40, 30, 30});
    auto* child = new ProbeView(log, "c", 2, dialog, {20, -5, 40, 10});
    // child sits at 20,-5 inside dialog at 50,40, so its absolute origin is 70,35.
    Rect r;
    child->getAbsolutePosition(r);
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{70, 35, 40, 10}));
    Point<int> origin;
    Rect clipped;
    child->getAbsolutePosition(origin, clipped);
    EXPECT_EQ(origin, (Point<int>{70, 35}));
    // The dialog spans x 50 to 80 and y 40 to 70. It cuts the child's x 70 to 110 to a width of 10
    // and its y 35 to 45 to 40 to 45, a height of 5.
    EXPECT_EQ((std::vector<int>{clipped.x, clipped.y, clipped.width, clipped.height}),
              (std::vector<int>{70, 40, 10, 5}));
    // At 150,140 away lies wholly outside the dialog, so the clipped rectangle comes back with
    // zero size.
    auto* away = new ProbeView(log, "away", 3, dialog, {100, 100, 5, 5});
    away->getAbsolutePosition(origin, clipped);
    EXPECT_EQ(clipped.width, 0);
    EXPECT_EQ(clipped.height, 0);
}

TEST(ViewTree, intersect_rects_of_overlapping_touching_apart_and_nested_rectangles)
{
    struct Case {
        Rect a, b, out;
    };
    // Touching rectangles give a zero-width strip at the shared edge (x 10). Rectangles with a gap
    // give all zeros, and a nested rectangle comes back unchanged.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Rect r = intersectRects(c.a, c.b);
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}),
                  (std::vector<int>{c.out.x, c.out.y, c.out.width, c.out.height}));
    }
}

TEST(ViewTree, animation_steps_follow_the_root_clock_and_stop_for_invisible_views)
{
    CallLog log;
    IGViewEnvironment root({0, 0, 100, 100});
    auto* v = new ProbeView(log, "v", 1, &root, {0, 0, 10, 10});
    // The log fits 4 steps a second counted from time 0: 0.6 s holds 2 whole steps, 0.8 s reaches
    // 3 so 1 more is sent, and 0.85 s reaches none. 77 is passed through to every animate call.
    v->beginAnimate(4, 77);
    root.time = 0.6;
    root.repaint();
    root.time = 0.8;
    root.repaint();
    root.time = 0.85;
    root.repaint();
    EXPECT_EQ(log.calls, (Calls{"v:animate 2 77", "v:paint", "v:animate 1 77", "v:paint", "v:paint"}));
    log.clear();
    // An invisible view gets neither animate nor paint, even though 2.0 s would add whole steps.
    v->setVisible(false);
    root.time = 2.0;
    root.repaint();
    EXPECT_TRUE(log.calls.empty());
    v->setVisible(true);
    // After endAnimate a repaint only paints.
    v->endAnimate();
    root.repaint();
    EXPECT_EQ(log.calls, (Calls{"v:paint"}));
}

TEST(ViewTree, paint_runs_back_to_front_after_the_parent)
{
    CallLog log;
    // The top view has no parent and no environment, and its repaint still walks the tree: the
    // parent paints first, then its children from back to front, with each child's subtree right
    // after it.
    ProbeView top(log, "top", 0, nullptr, {0, 0, 100, 100});
    new ProbeView(log, "first", 1, &top, {0, 0, 10, 10});
    auto* second = new ProbeView(log, "second", 2, &top, {0, 0, 10, 10});
    new ProbeView(log, "inner", 3, second, {0, 0, 1, 1});
    top.repaint();
    EXPECT_EQ(log.calls, (Calls{"top:paint", "first:paint", "second:paint", "inner:paint"}));
}

TEST(ViewTree, broadcast_reaches_children_first_and_survives_a_child_deleting_itself)
{
    CallLog log;
    ProbeView top(log, "top", 0, nullptr, {0, 0, 100, 100});
    auto* a = new ProbeView(log, "a", 1, &top, {0, 0, 10, 10});
    new ProbeView(log, "b", 2, &top, {0, 0, 10, 10});
    new ProbeView(log, "a1", 3, a, {0, 0, 10, 10});
    auto* dying = new ProbeView(log, "dying", 4, &top, {0, 0, 10, 10});
    // dying deletes itself from inside its own broadcast handler. The walk must still go on to b,
    // and the deleted view must be gone from top's children afterwards.
    dying->afterBroadcast = [dying] { delete dying; };
    top.broadcast(1, 0);
    EXPECT_EQ(log.calls, (Calls{"dying:broadcast 1 0", "b:broadcast 1 0", "a1:broadcast 1 0", "a:broadcast 1 0",
                                "top:broadcast 1 0"}));
    EXPECT_EQ(top.childFromID(4), nullptr);
}

// Logs each dying view's id and then calls the base notifyDie, so the deletion test sees the order
// in which the root is told.
class DeathRoot : public IGViewEnvironment {
public:
    explicit DeathRoot(CallLog& log) : IGViewEnvironment({0, 0, 100, 100}), log(log) {}
    void notifyDie(IGViewBase* view) override
    {
        log.add("died " + std::to_string(view->id));
        IGViewEnvironment::notifyDie(view);
    }
    CallLog& log;
};

TEST(ViewTree, deleting_a_view_deletes_its_subtree_and_tells_the_root_deepest_first)
{
    CallLog log;
    DeathRoot root(log);
    auto* a = new IGViewBase(1, &root, {0, 0, 10, 10});
    auto* b = new IGViewBase(2, a, {0, 0, 10, 10});
    new IGViewBase(3, b, {0, 0, 10, 10});
    new IGViewBase(4, a, {0, 0, 10, 10});
    delete a;
    // Deleting a reports deeper views before their parents and front children before back ones: 4,
    // the newest child of a, first; then 3 before its parent 2; a last. Afterwards the root has no
    // children left.
    EXPECT_EQ(log.calls, (Calls{"died 4", "died 3", "died 2", "died 1"}));
    EXPECT_EQ(root.firstChild, nullptr);
}

TEST(ViewTree, notifications_go_to_the_parent_unless_the_id_is_minus_one_and_end_at_the_top)
{
    CallLog log;
    ProbeView top(log, "top", 0, nullptr, {0, 0, 100, 100});
    // mid is a plain caption view, so the notify from sender reaches top unchanged and is logged
    // with the sender's id 5 and code 2.
    auto* mid = new IGCaptionView(8, &top, {0, 0, 10, 10}, "");
    auto* sender = new IGViewBase(5, mid, {0, 0, 10, 10});
    auto* silent = new IGViewBase(-1, mid, {0, 0, 10, 10});
    sender->notify(2);
    // A view with id -1 sends nothing at all.
    silent->notify(3);
    EXPECT_EQ(log.calls, (Calls{"top:notify 5 2"}));
    // A parentless view handling a notify writes the dead-end message to stderr, and the test
    // captures it.
    testing::internal::CaptureStderr();
    IGViewBase lonely(1, nullptr, {0, 0, 1, 1});
    lonely.onNotify(&lonely, 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Notify reached dead end.\n");
}

TEST(ViewTree, default_input_handlers_pass_input_up_translated_unless_forwarding_is_off)
{
    CallLog log;
    ProbeView top(log, "top", 0, nullptr, {0, 0, 100, 100});
    // leaf at 1,2 inside mid at 10,20 adds 11,22 on its way up. So 3,4 reaches top as 14,26, and
    // the wheel point -1,-1 reaches it as 10,21.
    auto* mid = new IGCaptionView(1, &top, {10, 20, 50, 50}, "");
    auto* leaf = new IGCaptionView(2, mid, {1, 2, 5, 5}, "");
    leaf->onMove({3, 4});
    leaf->onDrag({0, 0});
    // The key 0x41 is logged as 65, and the left mouse button as 256.
    leaf->onPress({0, 0}, 0x41);
    leaf->onRelease({0, 0}, platform::keys::MouseLeft);
    leaf->onWheel({-1, -1}, -120);
    EXPECT_EQ(log.calls, (Calls{"top:move 14,26", "top:drag 11,22", "top:press 11,22 65", "top:release 11,22 256",
                                "top:wheel 10,21 -120"}));
    log.clear();
    // With forwarding off on mid, input from leaf stops there and top records nothing.
    mid->forwardInput = false;
    leaf->onPress({0, 0}, 0x41);
    leaf->onWheel({0, 0}, 120);
    EXPECT_TRUE(log.calls.empty());
}

TEST(ViewTree, a_tree_without_root_view_has_inert_root_services)
{
    // A tree with no IGViewEnvironment at the top.
    IGViewBase top(0, nullptr, {0, 0, 50, 50});
    auto* child = new IGViewBase(1, &top, {0, 0, 10, 10});
    PaintContext out;
    out.rect = {1, 2, 3, 4};
    // getPaint answers false, sets the rectangle's width to 0 and leaves device null. A mouse grab
    // leaves no owner, and the time stays at 0.
    EXPECT_FALSE(child->environment->getPaint(child, out, false));
    EXPECT_EQ(out.rect.width, 0);
    EXPECT_EQ(out.device, nullptr);
    child->beginMouse();
    EXPECT_EQ(child->getMouseOwner(), nullptr);
    EXPECT_EQ(top.getTime(), 0.0);
}

} // namespace
