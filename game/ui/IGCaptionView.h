// A view with a caption text: the base of every widget, of the map view and
// of the dialogs; a bare one is an empty container that groups controls.
#pragma once

#include "game/ui/IGViewBase.h"

#include <string>

class IGCaptionView : public IGViewBase {
public:
    IGCaptionView(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption);
    ~IGCaptionView() override;

    // Called by the root's listener registry for a listener whose mask shares a bit with the event.
    virtual void onListenerEvent(uint32_t mask, int32_t data);

    std::string caption;
};
