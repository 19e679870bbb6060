// A list of toggle-button rows laid out in lines, where a row may have one
// child row beside it: the row's rectangle is the whole tree (y is its line,
// x its column: left for a row with a child, middle for one without, right
// for a child). Every lookup is a scan of the rows in creation order, and
// the first match settles ties.
#pragma once

#include "game/ui/IGCaptionView.h"

#include <cstdint>
#include <string>
#include <vector>

class DataBase;
class GameSession;
class GameState;
class IGCoolButton;
class IGSlider;

class IGMissionTreeView : public IGCaptionView {
public:
    static constexpr int32_t SCROLL_BAR_ID = 999;
    static constexpr int32_t NO_FIRST_ITEM = -1111;

    IGMissionTreeView(int32_t id, IGViewBase* parent, const Rect& rect);
    ~IGMissionTreeView() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    void onPaint() override;

    void setSelectedItem(int32_t id);
    int32_t getItemsID(std::string caption) const;
    // The lines below the top one times rowHeight.
    int32_t getTotalHeightPixels() const;
    int32_t getFirstItem() const;
    // Steps over one empty line, not over two.
    int32_t getNextRowItem(int32_t id) const;
    int32_t getPrevItem(int32_t id) const;
    std::string getItemsCaption(int32_t id) const;
    bool isItemChild(int32_t id) const;
    bool isItemChildOf(int32_t childId, int32_t parentId) const;
    bool itemExists(std::string caption) const;
    IGCoolButton* getButton(int32_t id) const;

    int32_t addItemBack(std::string caption);
    // -1 and nothing added when the id names no row.
    int32_t addItemAsChildOf(int32_t parentId);
    void setItemsCaption(int32_t id, std::string caption);
    void setItemsTTT(int32_t id, std::string text);
    void resort();
    void removeItem(int32_t id);
    void clearAll();

    GameSession* session = nullptr;
    GameState* gameState = nullptr;
    DataBase* database = nullptr;
    GameState* editorState = nullptr;
    int32_t itemCount = 0;
    int32_t selectedID = -1;
    int32_t IDcount = 0;
    IGSlider* scrollBar = nullptr;
    int32_t rowPitch = 40;
    int32_t childColumnX = 210;
    int32_t singleColumnX = 110;
    int32_t parentColumnX = 0;
    int32_t rowWidth = 93;
    int32_t rowHeight = 32;
    int32_t viewHeight = 400;
    std::vector<IGCoolButton*> rows;

private:
    IGCoolButton* rowAtLine(int32_t y) const;
    int32_t countLines() const;
    void updateScrollBar();
    void uncheckAll();
    int32_t makeRow(const Rect& rect, const std::string& caption, const char* owner);
    static void moveRow(IGCoolButton* row, const Rect& rect);
};
