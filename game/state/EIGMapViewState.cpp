#include "game/state/EIGMapViewState.h"

#include "functional/framework/Trace.h"

bool EIGMapViewState::onPress(const Point<int>& p, int32_t key)
{
    return traced("EIGMapViewState::onPress", [&] {
        // The editor frame owns the right button; it never reaches the views behind.
        if (key == KEY_RIGHT_BUTTON)
            return true;
        return IGMapViewState::onPress(p, key);
    });
}
