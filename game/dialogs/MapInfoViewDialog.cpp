#include "game/dialogs/MapInfoViewDialog.h"

#include "functional/framework/TrackedHeap.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/PaintFunctions.h"

#include <string>

namespace {

MapInfoViewDialog* openDialog = nullptr;
constexpr int32_t PANEL_WIDTH = 260;
constexpr int32_t PANEL_HEIGHT = 64;

std::string describeMap()
{
    std::string text;
    if (EditInGameState* state = currentEditState()) {
        text = state->mapName.empty() ? std::string("(unnamed)") : state->mapName;
        if (GameSession* session = state->getSession())
            text += "  " + std::to_string(session->mapStore.getWidth()) + " x "
                + std::to_string(session->mapStore.getHeight());
    }
    return text;
}

} // namespace

MapInfoViewDialog::MapInfoViewDialog(IGViewBase* parent, const Rect& rect)
    : IGCaptionView(MAP_INFO_VIEW_ID, parent, rect, "")
{
    openDialog = this;
    new (TRACKED("MapInfoViewDialog::MapInfoViewDialog IGStaticText"))
        IGStaticText(1, this, Rect{8, 8, rect.width - 16, rect.height - 16}, describeMap());
}

MapInfoViewDialog::~MapInfoViewDialog()
{
    if (openDialog == this)
        openDialog = nullptr;
}

void MapInfoViewDialog::onPaint()
{
    PaintContext pc;
    if (!environment || !environment->getPaint(this, pc, viewportClip))
        return;
    const Rect panel = getLocalRect();
    fillRect(pc, panel, 0xF333);
    drawRect(pc, panel, 0xF000);
}

bool MapInfoViewDialog::onPress(const Point<int>&, int32_t)
{
    return true;
}

bool MapInfoViewDialog::onRelease(const Point<int>&, int32_t key)
{
    if (key == 0x100)
        delete this;
    return true;
}

void openMapInfoViewDialog()
{
    if (openDialog || !currentEnvironment)
        return;
    const Rect& screen = currentEnvironment->rect;
    new (TRACKED("openMapInfoViewDialog MapInfoViewDialog")) MapInfoViewDialog(
        currentEnvironment,
        Rect{(screen.width - PANEL_WIDTH) / 2, (screen.height - PANEL_HEIGHT) / 2, PANEL_WIDTH, PANEL_HEIGHT});
}

MapInfoViewDialog* openMapInfoView() { return openDialog; }
