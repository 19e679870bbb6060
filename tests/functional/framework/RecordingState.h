// A game state that records what reaches it, for the main-loop and state tests.
#pragma once

#include "functional/gamestate/GameState.h"

#include <functional>
#include <string>
#include <vector>

// One delivered event; the defaulted == lets tests compare whole vectors of them with EXPECT_EQ.
struct Received {
    uint32_t source;
    int32_t type;
    int32_t value;
    bool operator==(const Received&) const = default;
};

class RecordingState : public GameState {
public:
    // deleted, when given, must outlive the state: the destructor sets it, so a test can see the
    // deletion after the object is gone.
    explicit RecordingState(bool* deleted = nullptr) : GameState(4), deleted_(deleted) {}
    ~RecordingState() override
    {
        if (deleted_)
            *deleted_ = true;
    }
    // Records the event before calling onEvent, so the record keeps arrival order even when the
    // hook posts events, pops the state or throws; it then forwards to GameState.
    void event(uint32_t source, int32_t type, int32_t value) override
    {
        received.push_back({source, type, value});
        if (onEvent)
            onEvent(type, value);
        GameState::event(source, type, value);
    }
    void activate(FwWindow* window) override
    {
        log.push_back("activate");
        GameState::activate(window);
    }
    void deactivate(FwWindow* window) override
    {
        log.push_back("deactivate");
        GameState::deactivate(window);
    }
    // With no swallow hook set, nothing is swallowed and false is returned.
    bool preProcessEvent(uint32_t source, int32_t type, int32_t value) override
    {
        return swallow && swallow(source, type, value);
    }
    void postProcessEvent(uint32_t source, int32_t type, int32_t value) override
    {
        postProcessed.push_back({source, type, value});
    }
    // Returns the received events of one type, in arrival order.
    std::vector<Received> ofType(int32_t type) const
    {
        std::vector<Received> out;
        for (const Received& r : received)
            if (r.type == type)
                out.push_back(r);
        return out;
    }

    std::vector<Received> received;
    std::vector<Received> postProcessed;
    std::vector<std::string> log;
    std::function<void(int32_t, int32_t)> onEvent;
    std::function<bool(uint32_t, int32_t, int32_t)> swallow;

private:
    bool* deleted_;
};
