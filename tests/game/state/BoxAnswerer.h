// Answers the modal message boxes of a test one after the other: on every
// pass of the main loop it looks for a newly opened box and queues the next
// scripted answer for it (OK or Cancel clicked, or Escape released). Boxes are written
// down as "title|text" in the order they opened.
#pragma once

#include "functional/framework/Game.h"
#include "functional/gamestate/GameState.h"
#include "game/state/IGMessageBoxView.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGViewEnvironment.h"
#include "platform/Window.h"

#include <deque>
#include <string>
#include <vector>

class BoxAnswerer : public GameState {
public:
    enum Answer { Ok, Escape, Cancel };

    explicit BoxAnswerer(std::deque<Answer> answers) : GameState(98), answers_(std::move(answers))
    {
        setModalMessageBoxLoop(true);
        theGame->registerEventReceiver(0, 6, this);
    }
    ~BoxAnswerer() override
    {
        theGame->unregisterEventReceiver(0, 6, this);
        setModalMessageBoxLoop(false);
    }
    void event(uint32_t, int32_t type, int32_t) override
    {
        if (type != 65 || !currentEnvironment)
            return;
        auto* box = dynamic_cast<IGMessageBoxView*>(currentEnvironment->childFromID(MESSAGE_BOX_VIEW_ID));
        // The box's own caption is empty: a mark there tells an answered box.
        if (!box || box->caption == "answered")
            return;
        box->caption = "answered";
        boxes.push_back(caption(box, MESSAGE_BOX_TITLE_ID) + "|" + caption(box, MESSAGE_BOX_TEXT_ID));
        const Answer answer = answers_.empty() ? Escape : answers_.front();
        if (!answers_.empty())
            answers_.pop_front();
        if (answer == Escape) {
            theGame->postEvent(0, 2, platform::keys::Escape);
            return;
        }
        // The buttons are the box's children with ids 1 and 2: a click in the middle.
        IGViewBase* button = box->childFromID(answer == Cancel ? MESSAGE_BOX_CANCEL : MESSAGE_BOX_OK);
        const int32_t x = button ? button->rect.x + button->rect.width / 2 : 0;
        const int32_t y = button ? button->rect.y + button->rect.height / 2 : 0;
        theGame->postEvent(0, 3, int32_t(uint32_t(y) << 16 | uint32_t(x)));
        theGame->postEvent(0, 1, platform::keys::MouseLeft);
        theGame->postEvent(0, 2, platform::keys::MouseLeft);
    }

    std::vector<std::string> boxes;

private:
    static std::string caption(IGViewBase* box, int32_t id)
    {
        IGViewBase* view = box->childFromID(id);
        if (auto* edit = dynamic_cast<IGEdit*>(view))
            return edit->getText();
        if (auto* text = dynamic_cast<IGCaptionView*>(view))
            return text->caption;
        return {};
    }
    std::deque<Answer> answers_;
};
