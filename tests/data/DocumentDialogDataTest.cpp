// What the document dialogs read from the packed zk3.ca: their descriptions,
// pictures, texts, the end-user scripts and their descriptions.
#include "functional/dialog/DialogSymbolTable.h"
#include "functional/fs/FSFile.h"
#include "functional/fs/KeyValueRecordReader.h"
#include "functional/fs/MyStreamSource.h"
#include "functional/fs/StringTable.h"
#include "functional/render/DataCache.h"
#include "game/dialogs/DialogLoader.h"
#include "game/ui/IGCaptionView.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGViewEnvironment.h"

#include "fixtures/PackedSampleData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each dialog gets its symbol names registered just before it is loaded and cleared right after.
// The info dialog reuses ids 100 and 101 under other names, so leftover symbols from the placer
// would resolve its names wrongly.
TEST(DocumentDialogData, the_map_type_and_information_descriptions_hold_their_controls)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    IGViewEnvironment root{{0, 0, 800, 600}};
    // Registration has to come before loadDialog, because the loader resolves the control names in
    // the .dlg through the symbol table.
    registerDialogSymbol("mission", 100);
    registerDialogSymbol("infinite", 101);
    registerDialogSymbol("cancel", 102);
    const Rect placer{0, 0, 550, 275};
    // The placer rect is passed as the dialog's area. Every button checked below must end inside
    // it: a button at x 400 with width 150 ends at 550 and still passes.
    IGAlphaImage* types = loadDialog("placer.dlg", &root, &placer);
    clearDialogSymbols();
    for (int32_t id : {100, 101, 102}) {
        // dynamic_cast gives null both when the id has no child and when the child is not a
        // caption view, so the ASSERT catches either case.
        auto* button = dynamic_cast<IGCaptionView*>(types->childFromID(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_FALSE(button->caption.empty()) << id;
        EXPECT_LE(button->rect.x + button->rect.width, 550) << id;
        EXPECT_LE(button->rect.y + button->rect.height, 275) << id;
    }
    const char* names[] = {"mapsize", "numplayers", "quit", "totalu", "totalb", "maptype"};
    // names and ids pair up by index, and the loop bound of 6 matches both arrays.
    const int32_t ids[] = {100, 101, 200, 400, 500, 600};
    for (int i = 0; i < 6; ++i)
        registerDialogSymbol(names[i], ids[i]);
    const Rect info{0, 0, 532, 450};
    IGAlphaImage* infoRoot = loadDialog("infoview.dlg", &root, &info);
    clearDialogSymbols();
    // This is the map picture's area: x runs from 10 to 522 and y from 160 to 416.
    const Rect preview{10, 160, 512, 256};
    for (int32_t id : ids) {
        IGViewBase* control = infoRoot->childFromID(id);
        ASSERT_NE(control, nullptr) << id;
        const Rect r = control->rect;
        // A control is apart if it lies wholly left of, right of, above or below the preview.
        // Touching edges count as apart, so a control at y 100 with height 60 ends at 160 and
        // passes.
        const bool apart = r.x + r.width <= preview.x || r.x >= preview.x + preview.width ||
                           r.y + r.height <= preview.y || r.y >= preview.y + preview.height;
        EXPECT_TRUE(apart) << "control " << id << " covers the map picture";
    }
    // The loop ends only once deleting a child also takes it off root's child list.
    while (root.firstChild)
        delete root.firstChild;
}

TEST(DocumentDialogData, pictures_and_texts_of_the_document_dialogs_are_packed)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    // These are the expected pixel sizes of each picture as the data cache loads it.
    const struct {
        const char* name;
        int32_t width, height;
    } pictures[] = {
        {"editbutton_norm.tga", 100, 30}, {"editbutton_down.tga", 100, 30}, {"icncheckgreen1.tga", 31, 32},
        {"icncheckgreen.tga", 31, 32},    {"placerback.tga", 530, 205},
    };
    for (const auto& p : pictures) {
        ImageDataCacheNode* image = theDataCache().loadImage(p.name);
        ASSERT_NE(image, nullptr) << p.name;
        EXPECT_EQ(image->surface.width, p.width) << p.name;
        EXPECT_EQ(image->surface.height, p.height) << p.name;
    }
    // Each of these string table ids must resolve to a non-empty text.
    for (unsigned id : {47063u, 41636u, 41632u, 41631u, 41671u, 41112u, 41103u, 41102u, 41117u, 11209u, 40011u,
                        41552u, 47026u, 47014u, 11219u, 41133u, 41582u, 41580u, 41581u, 47064u, 41516u, 41557u})
        EXPECT_STRNE(loadTableString(id), "") << id;
    // Text 41520 must carry the %PLAYER% placeholder.
    EXPECT_NE(std::string(loadTableString(41520)).find("%PLAYER%"), std::string::npos);
}

TEST(DocumentDialogData, every_script_has_its_description_record_in_number_order)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    const struct {
        const char* file;
        const char* format;
        int count;
    } kinds[] = {{"text:scrdesc.txt", "euai_%02d.cs", 3}, {"text:scrdesc2.txt", "euhu_%02d.cs", 2}};
    for (const auto& kind : kinds) {
        MyStreamSource source(kind.file);
        ASSERT_TRUE(source.hasFile()) << kind.file;
        KeyValueRecordReader reader;
        // The reader pulls the next record from the same source on each call, so record n must
        // name script n. This enforces both the order and a one-to-one match.
        for (int n = 1; n <= kind.count; ++n) {
            char name[16];
            // For n = 1 the format gives "euai_01.cs", ten characters, which fits in the 16-byte
            // buffer.
            std::snprintf(name, sizeof name, kind.format, n);
            // EXPECT rather than ASSERT, so a missing script file still lets its description
            // record be checked.
            std::unique_ptr<FSFile> script(theRootSystem->open(name));
            EXPECT_NE(script, nullptr) << name;
            ASSERT_TRUE(reader.readRecord(source)) << name;
            const auto found = reader.record.find(name);
            ASSERT_NE(found, reader.record.end()) << kind.file << " lacks " << name;
            EXPECT_FALSE(trimString(found->second).empty()) << name;
        }
        // Once the last expected script is matched, one more read must fail.
        EXPECT_FALSE(reader.readRecord(source)) << kind.file << " has surplus records";
    }
}

} // namespace
