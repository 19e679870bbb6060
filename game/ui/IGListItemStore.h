// The items behind the list controls: index-ordered records with text,
// icon, colours, fonts, height and tree level, and the sum of their heights
// that the list box scrolls over. Owned by whoever creates it.
#pragma once

#include "functional/framework/TrackedHeap.h"
#include "game/core/Point.h"

#include <cstdint>
#include <map>
#include <string>

class BitMapFont;

struct IGListItem {
    std::string text;
    int32_t icon = -1;
    uint16_t color = 0;
    BitMapFont* itemFont = nullptr;
    int32_t shadowColor = -1;
    BitMapFont* shadowFont = nullptr;
    Point<int> shadowOffset{0, 0};
    int32_t itemHeight = 0;
    int32_t level = 0;
    bool expanded = false;
    uint32_t userData = 0;
};

class IGListItemStore : public TrackedObject {
public:
    explicit IGListItemStore(int32_t lineHeight);
    ~IGListItemStore();

    int32_t addItem(const std::string& text, int32_t icon, int32_t level, uint16_t color, BitMapFont* itemFont,
                    int32_t shadowColor, BitMapFont* shadowFont, const Point<int>* shadowOffset);
    void removeItems(int32_t first, int32_t last);
    void removeItem(int32_t index) { removeItems(index, index); }
    void clear();
    int32_t getItemCount() const { return int32_t(items.size()); }

    // One buffer shared by every store; a missing index leaves it as it was.
    const std::string& getItemText(int32_t index) const;
    int32_t getItemIcon(int32_t index) const;
    uint16_t getItemColor(int32_t index) const;
    uint16_t setItemColor(int32_t index, uint16_t color);
    int32_t getItemHeight(int32_t index) const;
    int32_t getItemLevel(int32_t index) const;
    bool isItemExpanded(int32_t index) const;
    bool setItemUserData(int32_t index, uint32_t value);
    uint32_t getItemUserData(int32_t index) const;
    bool hasChildren(int32_t index) const;
    void toggleItem(int32_t index);

    static int32_t countTextLines(const std::string& text);

    int32_t lineHeight;
    int32_t minItemHeight = -1;
    int32_t totalHeight = 0;
    std::map<int32_t, IGListItem> items;

private:
    const IGListItem* find(int32_t index) const;
};
