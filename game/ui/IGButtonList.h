// A scrolled panel of picture buttons in groups: entries flow left to right
// and wrap into rows, each with an optional label and progress bar; arrows,
// a slider and the wheel scroll them. Clicks and hovering go to the parent.
#pragma once

#include "game/ui/IGCaptionView.h"

#include <cstdint>
#include <string>
#include <vector>

class IGImageButton;
class IGImageResourceBase;
class IGSlider;

class IGButtonList : public IGCaptionView {
public:
    struct Group {
        int32_t x = 0;
        int32_t y = 0;
        int32_t firstId = 0;
        int32_t count = 0;
        std::string name;
    };
    // Ids stay unique below these: a group's ids span 1,000 and labels sit 15,000 above.
    static constexpr int32_t maxGroups = 5;
    static constexpr int32_t maxEntriesPerGroup = 1000;

    IGButtonList(int32_t id, IGViewBase* parent, const Rect& rect);
    ~IGButtonList() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    bool onWheel(const Point<int>& p, int32_t delta) override;

    void setLabelAlignment(int32_t alignment) { labelAlignment = alignment; }
    void setThumbImage(IGImageResourceBase* image);
    void setSkinImage(IGImageResourceBase* image);
    void setFont(BitMapFont* newFont);
    void setLabelPos(const Point<int>& pos);
    void setLabelSize(const Point<int>& size);
    // -1 when the list already has its five groups.
    int32_t addGroup(const std::string& name);
    // -1 for a group that does not exist or holds its 1,000 entries.
    int32_t addEntry(int32_t group, const std::string& hint, IGImageResourceBase* standard,
                     IGImageResourceBase* marked, IGImageResourceBase* disabled, IGImageResourceBase* checked);
    void clear();
    void setEntryDisabled(int32_t index, bool disabled);
    int32_t getEntryId(int32_t index) const { return entryIds[size_t(index)]; }
    int32_t indexOfEntry(int32_t entryId) const;
    void scrollBy(int32_t delta);
    void scrollTo(int32_t offset);
    void layoutScroller();

    IGImageResourceBase* skinImage = nullptr;
    Point<int> entrySize{100, 100};
    Point<int> buttonSize{28, 28};
    Point<int> arrowSize{16, 16};
    Point<int> progressSize{5, 15};
    Point<int> progressPos{16, 0};
    Point<int> labelSize{28, 10};
    Point<int> labelPos{0, 28};
    Point<int> firstEntryPos{0, 0};
    Point<int> designSpotPos{0, 0};
    int32_t designSpotIndex = -1;
    std::vector<Group> groups;
    std::vector<int32_t> entryIds;
    int32_t scrollOffset = 0;
    int32_t scrollRange = 0;
    int32_t hoveredEntry = -1;
    int32_t labelAlignment = 1;
    IGImageResourceBase* glowImage = nullptr;
    IGImageResourceBase* disabledImage = nullptr;
    IGImageResourceBase* checkImage = nullptr;
    BitMapFont* labelFont = nullptr;
    bool progressBarsOn = false;
    bool labelsOn = false;
    bool showFrame = true;

    IGSlider* slider = nullptr;
    IGImageButton* upArrow = nullptr;
    IGImageButton* downArrow = nullptr;

private:
    void syncSlider();
};
