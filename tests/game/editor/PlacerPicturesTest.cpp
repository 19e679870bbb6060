// Every picture the placer panels show or place on the packed sample mission
// is in the packed data: the icon each entry asks for, and the graphics group
// its objects and their ghost are drawn with. One table of all of them.
#include "fixtures/SampleMissionEditor.h"
#include "functional/render/DataCache.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/building/CBuildingPlacer.h"
#include "game/editor/tools/placer/BuildingPlacerServices.h"
#include "game/editor/tools/resource/ResourcePlacer.h"
#include "game/editor/tools/robber/RobberPlacer.h"
#include "game/editor/tools/unit/UnitPlacer.h"
#include "game/gfx/GfxMgr.h"
#include "game/session/RecordFields.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

// Looked up as the panels look their icons up: long names by their first 16 letters.
bool imageExists(const std::string& name)
{
    return theDataCache().loadImage(name.c_str()) != nullptr;
}

using PlacerPictures = SampleMissionEditor;

TEST_F(PlacerPictures, every_entry_of_every_panel_has_its_icon_and_its_graphics_group)
{
    ASSERT_NE(editorEnvironment, nullptr);
    using MakePanel = std::function<PlacerBase*()>;
    const Rect rect{380, 110, 250, 330};
    const std::pair<const char*, MakePanel> panels[] = {
        {"buildings", [&] { return new CBuildingPlacer(rect, editorEnvironment); }},
        {"units", [&] { return new UnitPlacer(rect, editorEnvironment); }},
        {"resources", [&] { return new ResourcePlacer(rect, editorEnvironment); }},
        {"robbers", [&] { return new RobberPlacer(rect, editorEnvironment); }},
    };
    std::set<std::string> missing;
    size_t entries = 0;
    // Both players, for the pictures of both their parties.
    for (int32_t player : {1, 2}) {
        state->setActualPlayer(player);
        for (const auto& [kind, make] : panels) {
            PlacerBase* panel = make();
            ASSERT_FALSE(panel->typeEntries.empty()) << kind << " of player " << player;
            for (const auto& [name, caption] : panel->typeEntries) {
                ++entries;
                const RecordHandle properties = session->findByNameIndex(name.c_str());
                ASSERT_NE(properties, 0u) << name;
                const std::string icon = panel->iconName(properties);
                if (!imageExists(icon))
                    missing.insert(std::string(kind) + " icon " + icon);
                const uint16_t typeId = readField(session->getRecordData(properties), Fields::UnitProperties::TypeId);
                if (!session->gfxMgr->getGroup(graphicsIdOfType(typeId)))
                    missing.insert(std::string(kind) + " group of " + name);
            }
            delete panel;
        }
    }
    EXPECT_GT(entries, 40u);
    std::string list;
    for (const std::string& m : missing)
        list += m + "\n";
    EXPECT_TRUE(missing.empty()) << list;
}

} // namespace
