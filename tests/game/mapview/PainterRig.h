// A painter drawing a small map through the recording accelerated driver:
// terrain types, transition tiles, road pictures, icons and graphics groups
// all come from one memory archive.
#pragma once

#include "MapViewFixture.h"
#include "fixtures/RecordingDriver.h"
#include "fixtures/TerrainFiles.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "game/core/LevelOfDetail.h"
#include "game/gfx/MapMgr.h"
#include "game/mapview/DayLight.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"

#include <cmath>
#include <memory>
#include <optional>

namespace mapview {

// A terrain word: type (class) in bits 8-11, tile number below, height above.
constexpr uint32_t terrainWord(uint32_t terrainClass, uint32_t tile = 0, uint32_t height = 0)
{
    return terrainClass << 8 | tile | height << 12;
}

struct PainterRig {
    CleanPropertyCache clean;
    GroupSet groups;
    MapMgr mapMgr{&groups.cache};
    std::unique_ptr<GameSession> session = std::make_unique<GameSession>();
    RecordingDriver driver;
    std::optional<InGamePainterEnvironment> environment;
    InGamePainter painter;
    uint8_t savedFog = getFogOfWarPlayer();
    int32_t savedLod = getLevelOfDetail();

    // Terrain classes 0 (water), 1 (shallows) and 2 (land, with an edge
    // transition for index 2 only); road feature type 3 is tile 9.
    PainterRig()
    {
        TerrainFile terr;
        terr.type(0, "water").tile(0x00, 0);
        terr.type(0, "shallows").tile(0x00, 0);
        terr.type(1, "land").tile(0x00, 0).tile(0x42, 2);
        groups.archive.put(TERR_TAG, "zk3.mti", terr.w.bytes);
        FeatureFile fti;
        fti.block(0x2010);
        for (int i = 0; i < 9; ++i)
            fti.feature(15);
        fti.feature(3);
        groups.archive.put(FEAT_TAG, "zk3.fti", fti.w.bytes);
        for (const char* name : {"1.00", "2.00", "3.00", "3.42", "2010.00a.00"})
            groups.archive.put(IMAG_TAG, name, solidPicture(128, 128, 0xF888));
        mapMgr.loadGroups();
        session->mapStore.setMapMgr(&mapMgr);
        session->mapStore.setGfxMgr(&groups.gfx);
        session->mapStore.setSize(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                session->mapStore.setTerrainAt(Point<int>{x, y}, terrainWord(2));
        session->mapStore.initPlayer(0, 0);
        session->mapStore.initPlayer(4, 0);
        session->gameClock->setTime(450.0);
        setPainterEnvironmentHooks({});
        environment.emplace();
        environment->setDisplaySize(640, 480);
        EXPECT_TRUE(environment->init(&driver));
        environment->frameTime = 450.0;  // midday
        painter.mapMgr = &mapMgr;
        painter.gfxMgr = &groups.gfx;
        painter.setSession(session.get());
        painter.setPaintDevice(&*environment);
        painter.setZoom(1.0f);
        painter.setViewport(Rect{0, 0, 640, 480});
        lookAt(8, 8);
        dayLight = DayLightState{};
        setFogOfWarPlayer(0);
        setLevelOfDetail(3);
    }
    ~PainterRig()
    {
        environment.reset();
        setFogOfWarPlayer(savedFog);
        setLevelOfDetail(savedLod);
        erasePropertyCache();
        session.reset();
    }

    void lookAt(int x, int y)
    {
        painter.camera[0] = float(64 * (y - x) + 16384);
        painter.camera[1] = float(32 * (x + y));
        painter.updateTransform();
    }

    // The screen position of the top corner of cell (x, y) at height 0.
    void vertexOf(int x, int y, float& sx, float& sy) const
    {
        painter.toScreen(float(64 * (y - x)) + 16384.5f, float(32 * (x + y)) + 0.5f, sx, sy);
    }

    // The first recorded quad whose top vertex is the top corner of cell (x, y).
    const RecordingDriver::Primitive* quadOf(int x, int y, RenderSurface* texture = nullptr, size_t from = 0) const
    {
        float sx, sy;
        vertexOf(x, y, sx, sy);
        for (size_t i = from; i < driver.primitives.size(); ++i) {
            const RecordingDriver::Primitive& p = driver.primitives[i];
            if (p.vertices.size() == 4 && std::fabs(p.vertices[0].x - sx) < 0.01f &&
                std::fabs(p.vertices[0].y - sy) < 0.01f && (!texture || p.texture == texture))
                return &p;
        }
        return nullptr;
    }

    ObjectId addObject(uint8_t player, Point<int> home, uint32_t typeId, uint32_t flags = 0)
    {
        ObjectEntry e{};
        e.x = uint16_t(home.x);
        e.y = uint16_t(home.y);
        e.typeId = typeId;
        e.flags = flags;
        e.anim[1] = e.anim[2] = ANIMATION_NUMBER_MASK;
        e.setPixels(uint16_t(64 * (home.y - home.x) + 16384), uint16_t(32 * (home.x + home.y) + 32));
        const ObjectId id = session->mapStore.newObject(player, e);
        session->mapStore.insertObject(id);
        return id;
    }

    // Sprites are the textured quads drawn with a sprite-piece key.
    size_t spriteCount(uint32_t colour) const
    {
        size_t n = 0;
        for (const RecordingDriver::Primitive& p : driver.primitives)
            if (p.format == VERTEX_FORMAT_TEXTURED && p.vertices.size() == 4 && p.vertices[0].colour == colour &&
                p.vertices[0].z != 0)
                ++n;
        return n;
    }
};

} // namespace mapview
