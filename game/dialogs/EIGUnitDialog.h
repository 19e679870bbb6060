// The dialog of one object picked on the map. So far it holds the object and
// the pick that the map view completes: a dwelling or an employer picked on
// the map for the object.
#pragma once

#include "game/db/DataBase.h"
#include "game/dialogs/EditorDialogBase.h"
#include "game/map/ObjectEntry.h"

class EIGUnitDialog : public EditorDialogBase {
public:
    enum PickMode : int32_t { PickNone = 0, PickDwelling = 1, PickEmployer = 2 };

    EIGUnitDialog(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption, ObjectId objectId);

    void setDwelling(RecordHandle dwelling) { this->dwelling = dwelling; }
    void setEmployer(RecordHandle employer) { this->employer = employer; }

    ObjectId objectId;
    int32_t pickMode = PickNone;
    RecordHandle dwelling = 0;
    RecordHandle employer = 0;
};
