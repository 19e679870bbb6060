// An edit control in a dialog-like parent under a root view, fed with
// window events through the main loop the way the editor gets them, on a
// font of fixed metrics.
#pragma once

#include "ProbeView.h"

#include "functional/window/FwWindow.h"
#include "fixtures/FixedFont.h"
#include "game/ui/IGEdit.h"
#include "platform/Window.h"

#include <cstdlib>
#include <string>
#include <vector>

// The destructor deletes root, game, window and font only.
class EditRig {
public:
    static constexpr int32_t shiftKey = platform::keys::LeftShift;
    static constexpr int32_t controlKey = platform::keys::LeftControl;

    explicit EditRig(const Rect& editRect = {10, 10, 200, 100}, BitMapFont* useFont = nullptr)
    {
        ::setenv("ZK3_HEADLESS", "1", 1);
        game = new Game(nullptr);
        // Cleared in the destructor after the game is deleted.
        theGame = game;
        window = new FwWindow("Editor");
        game->setWindow(window);
        window->show();
        state = new HintState();
        game->pushGameState(state, true, true);
        root = new ProbeRoot(log, {0, 0, 800, 600});
        state->root = root;
        dialog = new ProbeView(log, "dialog", 9, root, {0, 0, 400, 300});
        font = useFont ? useFont : makeFixedFont();
        edit = new IGEdit(42, dialog, editRect, "");
        edit->setFont(font, true);
        // The field gets the focus so key and character events reach it, and the log is cleared so
        // calls made while building the rig are not counted.
        root->setFocus(edit);
        log.clear();
    }
    ~EditRig()
    {
        // Cleared before root is deleted, so the state holds no pointer to it while the game is
        // torn down.
        state->root = nullptr;
        delete root;
        delete game;
        delete window;
        theGame = nullptr;
        // Deleted last, after the views that drew with it are gone.
        delete font;
    }
    EditRig(const EditRig&) = delete;
    EditRig& operator=(const EditRig&) = delete;

    void send(platform::WindowEventType type, int32_t key, uint32_t ch = 0, int32_t x = 0, int32_t y = 0,
              int32_t wheel = 0)
    {
        platform::WindowEvent e;
        e.type = type;
        e.keyCode = key;
        e.character = ch;
        e.x = x;
        e.y = y;
        e.wheelDelta = wheel;
        // The event is queued on the window handle and processed at once, so each send is fully
        // handled before it returns.
        window->getHandle()->injectEvent(e);
        game->processEvents();
    }
    void keyDown(int32_t key) { send(platform::WindowEventType::KeyDown, key); }
    void keyUp(int32_t key) { send(platform::WindowEventType::KeyUp, key); }
    void key(int32_t code)
    {
        keyDown(code);
        keyUp(code);
    }
    // Key code 0, so only the character reaches the field.
    void type(uint32_t ch) { send(platform::WindowEventType::Character, 0, ch); }
    void typeText(const std::string& s)
    {
        for (unsigned char c : s)
            type(c);
    }
    // A mouse position in the edit control's own coordinates.
    void moveTo(int32_t x, int32_t y) { send(platform::WindowEventType::MouseMove, 0, 0, x + edit->rect.x, y + edit->rect.y); }
    void press() { send(platform::WindowEventType::ButtonDown, 0x100); }
    void release() { send(platform::WindowEventType::ButtonUp, 0x100); }
    void wheel(int32_t delta) { send(platform::WindowEventType::Wheel, 0, 0, 0, 0, delta); }

    // The notification codes the dialog got from the control, in order.
    std::vector<int32_t> notifications() const
    {
        std::vector<int32_t> out;
        // Entries read "dialog:notify 42 <code>", 42 being the field's id, so stoi of the rest
        // gives the code.
        const std::string prefix = "dialog:notify 42 ";
        for (const auto& c : log.calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(std::stoi(c.substr(prefix.size())));
        return out;
    }

    CallLog log;
    Game* game;
    FwWindow* window;
    HintState* state;
    ProbeRoot* root;
    ProbeView* dialog;
    BitMapFont* font;
    IGEdit* edit;
};
