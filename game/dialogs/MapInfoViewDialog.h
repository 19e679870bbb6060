// The map information dialog: the map's size, the number of players, the
// characters and buildings of the session, the document's kind and a picture
// of the whole map. Everything is computed once when it opens; at most one is
// open at a time, and its "quit" control deletes it.
#pragma once

#include "game/dialogs/EditorDialogBase.h"

class MapImageView;

constexpr int32_t MAP_INFO_DIALOG_ID = 995;

class MapInfoViewDialog : public EditorDialogBase {
public:
    MapInfoViewDialog();
    ~MapInfoViewDialog() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    // Sets the size and player captions and makes the map picture anew.
    void refresh();

    // Characters and buildings of every owner in the session's "Units".
    static void countUnits(const GameSession* session, int32_t& characters, int32_t& buildings);

    MapImageView* mapImageView = nullptr;
    // False when the description lacks "quit", the only way to close it.
    bool usable = false;

    // The open dialog, or null.
    static MapInfoViewDialog* instance;
};

// Opens the dialog under the editor's root view unless one is open, or no
// editor frame exists, or the description lacks "quit".
void openMapInfoViewDialog();
