/*
 * An item store keeps list items in a map keyed by their position 0..n-1, together with
 * `totalHeight`, the running sum of item heights. Adding, removing, clearing and toggling update
 * that sum, and the list box scrolls over it. An item's height comes from its line count times the
 * line height, raised to a minimum when one is set. A `level` field forms a tree of following
 * deeper items, which `toggleItem` expands or collapses. Lookups of unknown indices answer fixed
 * defaults.
 */
#include "game/ui/IGListItemStore.h"

#include <algorithm>

namespace {

// The one string `getItemText` returns by reference; each successful lookup overwrites it.
std::string sharedItemText;

} // namespace

IGListItemStore::IGListItemStore(int32_t lineHeight) : lineHeight(lineHeight) {}

IGListItemStore::~IGListItemStore() = default;

int32_t IGListItemStore::countTextLines(const std::string& text)
{
    // Both a real newline and the two characters backslash and n start a line, so "a\\nb\nc"
    // counts 3.
    int32_t lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            ++lines;
        else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n')
            ++lines;
    }
    return lines;
}

int32_t IGListItemStore::addItem(const std::string& text, int32_t icon, int32_t level, uint16_t color,
                                 BitMapFont* itemFont, int32_t shadowColor, BitMapFont* shadowFont,
                                 const Point<int>* shadowOffset)
{
    // With a line height of 12, two lines give 24. A minimum of 30, when set above 0, raises that
    // to 30.
    int32_t height = countTextLines(text) * lineHeight;
    if (minItemHeight > 0)
        height = std::max(height, minItemHeight);
    IGListItem item;
    item.text = text;
    item.icon = icon;
    item.color = color;
    item.itemFont = itemFont;
    item.shadowColor = shadowColor;
    item.shadowFont = shadowFont;
    item.shadowOffset = shadowOffset ? *shadowOffset : Point<int>{0, 0};
    item.itemHeight = height;
    item.level = level;
    totalHeight += height;
    // The key is the current count, so keys stay dense, and the new item's index is answered.
    int32_t index = getItemCount();
    items.emplace(index, std::move(item));
    return getItemCount() - 1;
}

void IGListItemStore::removeItems(int32_t first, int32_t last)
{
    std::map<int32_t, IGListItem> kept;
    totalHeight = 0;
    int32_t p = 0;
    for (auto& [index, item] : items) {
        // Positions in key order are counted, and first..last is inclusive. Kept items are
        // renumbered from 0 and their heights summed again.
        if (p < first || p > last) {
            totalHeight += item.itemHeight;
            kept.emplace(int32_t(kept.size()), std::move(item));
        }
        ++p;
    }
    items.swap(kept);
}

void IGListItemStore::clear()
{
    items.clear();
    totalHeight = 0;
}

const IGListItem* IGListItemStore::find(int32_t index) const
{
    auto it = items.find(index);
    return it == items.end() ? nullptr : &it->second;
}

const std::string& IGListItemStore::getItemText(int32_t index) const
{
    // An unknown index leaves the string unchanged, answering whatever text was last looked up.
    if (const IGListItem* item = find(index))
        sharedItemText = item->text;
    return sharedItemText;
}

int32_t IGListItemStore::getItemIcon(int32_t index) const
{
    const IGListItem* item = find(index);
    // Unknown indices answer defaults: icon 0, colour 0, height 0, level -1, user data 0.
    return item ? item->icon : 0;
}

uint16_t IGListItemStore::getItemColor(int32_t index) const
{
    const IGListItem* item = find(index);
    return item ? item->color : 0;
}

uint16_t IGListItemStore::setItemColor(int32_t index, uint16_t color)
{
    auto it = items.find(index);
    if (it == items.end())
        return 0;
    it->second.color = color;
    return color;
}

int32_t IGListItemStore::getItemHeight(int32_t index) const
{
    const IGListItem* item = find(index);
    return item ? item->itemHeight : 0;
}

int32_t IGListItemStore::getItemLevel(int32_t index) const
{
    const IGListItem* item = find(index);
    return item ? item->level : -1;
}

bool IGListItemStore::isItemExpanded(int32_t index) const
{
    const IGListItem* item = find(index);
    return item && item->expanded;
}

bool IGListItemStore::setItemUserData(int32_t index, uint32_t value)
{
    auto it = items.find(index);
    if (it == items.end())
        return false;
    it->second.userData = value;
    return true;
}

uint32_t IGListItemStore::getItemUserData(int32_t index) const
{
    const IGListItem* item = find(index);
    return item ? item->userData : 0;
}

bool IGListItemStore::hasChildren(int32_t index) const
{
    const IGListItem* item = find(index);
    // The guard keeps index + 1 from overflowing. An item has children only when the next index
    // exists with a deeper level.
    const IGListItem* following = index < INT32_MAX ? find(index + 1) : nullptr;
    return item && following && following->level > item->level;
}

void IGListItemStore::toggleItem(int32_t index)
{
    if (!hasChildren(index))
        return;
    auto it = items.find(index);
    int32_t level = it->second.level;
    it->second.expanded = !it->second.expanded;
    // Every following deeper item has its own flag flipped, and its height is added when it
    // becomes expanded and subtracted otherwise. Two children of 16 that were not expanded add 32.
    for (++it; it != items.end() && it->second.level > level; ++it) {
        it->second.expanded = !it->second.expanded;
        totalHeight += it->second.expanded ? it->second.itemHeight : -it->second.itemHeight;
    }
}
