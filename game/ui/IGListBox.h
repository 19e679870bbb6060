// The scrolled list over an item store: picks an item with the mouse,
// scrolls by wheel, arrow buttons and its own slider, and can be a drop-down
// list that collapses to a header showing the selection.
// Notifies 10 left release on an item, 11/12 mouse entered/left, 13 right
// release on an item, 14 hovered item changed (when asked), 16 double click.
#pragma once

#include "game/ui/IGCaptionView.h"
#include "game/ui/IGListItemStore.h"

#include <vector>

class IGImageButton;
class IGImageResourceBase;
class IGSlider;

class IGListBox : public IGCaptionView {
public:
    IGListBox(int32_t id, IGViewBase* parent, const Rect& rect, int32_t dropDownHeight, bool withSlider);
    ~IGListBox() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    void onAnimate(int32_t steps, int32_t value) override;
    void onPaint() override;
    void onHover() override;
    void onLeave() override;
    bool onMove(const Point<int>& p) override;
    bool onDrag(const Point<int>& p) override;
    bool onPress(const Point<int>& p, int32_t key) override;
    bool onRelease(const Point<int>& p, int32_t key) override;
    bool onWheel(const Point<int>& p, int32_t delta) override;
    void onPosition() override;

    void setItemStore(IGListItemStore* store);
    int32_t getSelection() const { return selection; }
    void setSelection(int32_t index);
    void scrollTo(int32_t offset);
    void scrollBy(int32_t delta);
    void setDropDownOpen(bool open);
    void setTextMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void setTextDistance(int32_t d);
    void setShowFrame(bool show, uint16_t color);
    void setSelectionColor(uint16_t color) { selectionColor = color; }
    void setHoverColor(uint16_t color) { hoverColor = color; }
    void setBrightHighlight(bool on) { brightHighlight = on; }
    void setNotifyHover(bool on) { notifyHover = on; }
    void setSkinImage(IGImageResourceBase* image);
    void setThumbImage(IGImageResourceBase* image);
    void setIconImage(IGImageResourceBase* image, bool horizontal);
    void setIconGroup(std::vector<IGImageResourceBase*>* group, const Point<int>* offset);
    void setIconSize(const Point<int>& size);
    void setBackgroundImage(IGImageResourceBase* image, const Rect& part, const Point<int>& position);
    int32_t itemAt(const Point<int>& p) const;
    void updateLayout();
    void drawList();
    // Drops a selection that names no item of the store; notifies nothing.
    void validateSelection();
    // Start of every list paint: after the store changed its item count, pulls
    // the offset back into the content (plus `extraHeight`) when items went
    // away, remembers the count and lays the arrows and slider out again.
    void followItemCount(int32_t extraHeight);

    int32_t scrollOffset = 0;
    int32_t arrowStep = 0;
    int32_t knownItemCount = 0;
    Point<int> lastMouse{-1, 0};
    Point<int> iconSize{0, 0};
    IGImageResourceBase* iconImage = nullptr;
    std::vector<IGImageResourceBase*>* iconGroup = nullptr;
    Point<int> iconGroupOffset{0, 0};
    bool iconStripHorizontal = false;
    IGImageResourceBase* skinImage = nullptr;
    IGImageResourceBase* backgroundImage = nullptr;
    Rect backgroundRect;
    Point<int> backgroundPos{0, 0};
    IGListItemStore* itemStore = nullptr;
    bool isOpen = true;
    int32_t dropDownHeight;
    Rect fullRect;
    int32_t selection = -1;
    bool showFrame = true;
    uint16_t frameColor = 0;
    int32_t textDistance = 0;
    bool brightHighlight = false;
    uint16_t hoverColor = 0xFFFF;
    uint16_t selectionColor = 0xFFC0;
    IGSlider* slider = nullptr;
    int32_t marginLeft = 0;
    int32_t marginTop = 0;
    int32_t marginRight = 0;
    int32_t marginBottom = 0;
    int32_t hoveredItem = -1;
    int32_t notifiedHoverItem = -1;
    bool notifyHover = false;
    double lastClickTime = 0.0;

protected:
    // Shared by the lists that draw their own rows below the header.
    static constexpr uint16_t rowHoverColor = 0xFFFF;
    static constexpr uint16_t rowSelectionColor = 0xFFC0;
    void outlineRows(const PaintContext& pc) const;
    void beginRowListPaint(PaintContext& pc);
    void narrowToRows(PaintContext& pc) const;
    // The first item whose bottom lies below the scroll offset; y is left at its top in the content.
    std::map<int32_t, IGListItem>::const_iterator firstRowInView(int64_t& y) const;
    bool mouseOnRow(int64_t rowTop, int32_t height) const;
    // A left release selects `row` (notifying 10) and toggles it, always or
    // only when it was selected already; other releases end the capture.
    bool releaseOnRow(const Point<int>& p, int32_t key, int32_t row, bool toggleAlways);

private:
    void reportHover();
    IGImageButton* arrow(int32_t childId) const;
};

// Seconds of the click clock; the list box's double clicks are measured with it.
// Tests replace it; null restores the system tick count.
void setListBoxClock(double (*clock)());
