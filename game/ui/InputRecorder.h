// Records the presses, releases and wheel turns the root view dispatches,
// each with the id path from the top-level view down to the receiver, and
// reads scripts of such events.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

class IGViewBase;

// type (1 press, 2 release, 3 wheel), value (key code or delta), then the ids.
using RecordedEvent = std::vector<int32_t>;

extern bool inputRecording;
extern std::list<RecordedEvent> recordedEvents;

void recordInputEvent(IGViewBase* view, int32_t type, int32_t value);
void startInputRecording();
// Appends one record per event line of the named resource; "end" stops reading.
void loadRecordedEvents(std::list<RecordedEvent>& out, const char* name);
