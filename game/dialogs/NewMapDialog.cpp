/*
 * Builds the new-map dialog centred on the screen: a close button, a hidden start-village checkbox
 * with its label, a create button and a terrain combo box of four rows. A press of create asks for
 * confirmation in a modal message box, then reads the terrain row. It wipes the current map, fills
 * an empty one with that terrain class and a random resource density, redraws the editor and marks
 * the document stored. Close and a confirmed create both delete the dialog from inside onNotify,
 * so nothing of it may be used after either one.
 */
#include "game/dialogs/NewMapDialog.h"

#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "functional/random/CRandom.h"
#include "game/dialogs/ChoiceList.h"
#include "game/dialogs/MapGeneration.h"
#include "game/editor/EditorEnvironment.h"
#include "game/main/Configuration.h"
#include "game/state/EditInGameState.h"
#include "game/state/IGMessageBoxView.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/ImageCache.h"

namespace {

constexpr int32_t Size = 300;
constexpr int32_t CloseButton = 996;
constexpr int32_t StartVillageBox = 997;
constexpr int32_t StartVillageLabel = 1234;
constexpr int32_t CreateButton = 1000;
constexpr int32_t TerrainLabel = 986134;
constexpr int32_t TerrainCombo = 2000;
// String-table ids of the four terrain rows; a row's index is the terrain class
// selectedTerrainClass returns.
constexpr unsigned TerrainTexts[] = {41133, 41582, 41580, 41581};

// A picture button without a caption; both pictures come from loadImage.
IGCoolButton* makeButton(IGViewBase* parent, int32_t id, const Rect& rect, const char* standard, const char* pressed)
{
    auto* button = new (TRACKED("NewMapDialog::NewMapDialog IGCoolButton")) IGCoolButton(id, parent, rect, "");
    button->standardPicture = loadImage(standard);
    button->pressedPicture = loadImage(pressed);
    return button;
}

} // namespace

NewMapDialog::NewMapDialog()
    : EditorDialogBase(NEW_MAP_DIALOG_ID, currentEnvironment, Rect{0, 0, Size, Size},
                       std::string(loadTableString(47014)), true, false)
{
    TraceScope scope("NewMapDialog::NewMapDialog");
    generateStartVillages = false;
    fixedPosition = true;
    // Centred: on a 1024 by 768 screen the dialog's corner sits at 362, 234.
    rect = Rect{int32_t((theConfiguration.width - Size) >> 1), int32_t((theConfiguration.height - Size) >> 1),
                Size, Size};
    onPosition();
    makeButton(this, CloseButton, Rect{265, 0, 31, 32}, "buttexit_norm.tga", "buttexit_down.tga");

    // Built like the other controls but never offered: no start-village step.
    auto* box = new (TRACKED("NewMapDialog::NewMapDialog IGCoolButton"))
        IGCoolButton(StartVillageBox, this, Rect{0, 60, 31, 32}, false, "");
    box->standardPicture = loadImage("icncheckgreen1.tga");
    box->onOverlayPicture = loadImage("icncheckgreen.tga");
    auto* label = new (TRACKED("NewMapDialog::NewMapDialog IGStaticText"))
        IGStaticText(StartVillageLabel, this, Rect{75, 60, 300, 20}, "gen. startvillage for existing players");
    box->setActive(false);
    label->setActive(false);
    box->setVisible(false);
    label->setVisible(false);

    BitMapFont* albertus = loadFont("albertus_M_10");
    // The pictures are swapped on purpose: the button looks pressed until it is pressed.
    IGCoolButton* create =
        makeButton(this, CreateButton, Rect{190, 260, 100, 30}, "editbutton_down.tga", "editbutton_norm.tga");
    create->caption = loadTableString(11219);
    create->font = albertus;
    auto* terrainLabel = new (TRACKED("NewMapDialog::NewMapDialog IGStaticText"))
        IGStaticText(TerrainLabel, this, Rect{50, 100, 200, 20}, std::string(loadTableString(11209)));
    terrainLabel->font = albertus;

    terrainChoices = std::make_unique<ChoiceList>();
    terrainChoices->control = new (TRACKED("NewMapDialog::NewMapDialog IGComboBox"))
        IGComboBox(TerrainCombo, this, Rect{50, 120, 200, 75}, 16, 0);
    // Rows are added in TerrainTexts order, then the first row is selected.
    terrainChoices->fillControl();
    for (unsigned text : TerrainTexts)
        terrainChoices->add(loadTableString(text), "");
    terrainChoices->control->setSelection(0, false);
}

NewMapDialog::~NewMapDialog() = default;

uint8_t NewMapDialog::selectedTerrainClass() const
{
    // With no combo box or list, row 0 is assumed, which gives class 0.
    IGListBox* list = terrainChoices && terrainChoices->control ? terrainChoices->control->getListBox() : nullptr;
    const int32_t row = list ? list->getSelection() : 0;
    return row >= 0 && row <= 3 ? uint8_t(row) : 0;
}

void NewMapDialog::onNotify(IGViewBase* sender, int32_t code)
{
    if (!sender || code != 2)
        return;
    if (sender->id == CloseButton) {
        // No member may be touched after the delete, hence the immediate return.
        delete this;
        return;
    }
    if (sender->id != CreateButton)
        return;
    const int answer = displayModalMessageBox(currentEnvironment, loadTableString(47064), std::string(), 2, 0);
    // Only answers 1 and 3 go on; any other answer leaves the map untouched and the dialog open.
    if (answer != 1 && answer != 3)
        return;
    // Read before the wipe, which closes panels and may touch the views.
    const uint8_t terrainClass = selectedTerrainClass();
    // Outside the editor state the map is still filled anew, but no old map is destroyed and
    // nothing is marked stored.
    auto* editor = dynamic_cast<EditInGameState*>(gameState);
    if (editor)
        editor->destroyCurrentMap(false);
    // The density is drawn again at each create, so two new maps with the same terrain differ in
    // resources.
    doEmptyMap(terrainClass, newMapResourceDensity());
    refreshEditorEnvironment(true);
    if (editor)
        editor->markDocumentStored();
    delete this;
}

void openNewMapDialog()
{
    if (!currentEnvironment)
        return;
    // The pointer is not kept; the dialog deletes itself from onNotify.
    new (TRACKED("openNewMapDialog NewMapDialog")) NewMapDialog();
}

int32_t newMapResourceDensity()
{
    // A draw of 700 gives 1024 + 700 % 512 = 1024 + 188 = 1212.
    return 1024 + crtRand() % 512;
}
