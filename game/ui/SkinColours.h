// The colours of the editor's list and dialog skin, as 16-bit 5-6-5 values.
#pragma once

#include <cstdint>

// The text of a list row in every dialog and panel.
constexpr uint16_t ListItemColour = 0xFDDD;
// A list row in white: a free lock, an invention not made, peace, a resource.
constexpr uint16_t ListItemWhite = 0xFFFF;
// The frame of a list: in the panels, the players', unit and statistics dialogs, a combo box.
constexpr uint16_t ListFrameColour = 0xE000;
// The frame of the options and briefing dialogs' lists, and of the name and value fields.
constexpr uint16_t OptionsFrameColour = 0x2000;
// The editor's dark ground: the bars, the dialogs and the menu rows.
constexpr uint16_t PanelBackground = 0xF222;
// The line inside the outer frame of a dialog and of a message box.
constexpr uint16_t DialogInnerFrame = 0xF444;
// The frame of a message box's text field.
constexpr uint16_t MessageFieldFrame = 0x9000;
