/*
 * Shows a message box through SDL, or prints the message where there is no display. Text and
 * caption are first converted from code page 1252 to UTF-8 in fixed buffers. Headless runs, and
 * any failure of SDL to show the box, write "[caption] text" to stderr, and to the log when a sink
 * exists, and answer Ok. Otherwise the box gets an OK button and, when asked for, a Cancel button,
 * and the pressed button's id is mapped back to an answer.
 */
#include "platform/MessageBox.h"

#include "platform/CodePage.h"
#include "platform/PlatformLog.h"
#include "platform/Window.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

// A null text or caption prints as empty, and snprintf cuts the line to outSize - 1 characters
// plus the terminator.
void formatHeadlessMessage(char* out, unsigned outSize, const char* text, const char* caption) {
    if (!out || outSize == 0)
        return;
    std::snprintf(out, outSize, "[%s] %s", caption ? caption : "", text ? text : "");
}

namespace {

// Fixed buffers throughout: fatal handlers show boxes when memory has run out.
struct Utf8Texts {
    char text[2048];
    char caption[512];
    Utf8Texts(const char* t, const char* c) {
        cp1252ToUtf8(t, text, sizeof text);
        cp1252ToUtf8(c, caption, sizeof caption);
    }
};

MessageBoxAnswer headlessBox(const char* text, const char* caption) {
    // Longer messages are cut to fit this line.
    char line[1024];
    formatHeadlessMessage(line, sizeof line, text, caption);
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
    if (hasLogSink())
        platformLog("%s\n", line);
    return MessageBoxAnswer::Ok;
}

} // namespace

MessageBoxAnswer showMessageBox(Window* parent, const char* text, const char* caption,
                                MessageBoxIcon icon, MessageBoxButtons buttons) {
    // From here on, text and caption point into `shown`, which lives until the function returns.
    const Utf8Texts shown(text, caption);
    text = shown.text;
    caption = shown.caption;
    if (isHeadless())
        return headlessBox(text, caption);

    SDL_MessageBoxButtonData buttonData[2];
    int count = 0;
    // Return always picks OK; Escape picks OK when it is the only button and Cancel when there is
    // one.
    Uint32 okFlags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (buttons == MessageBoxButtons::Ok)
        okFlags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    // Each button's id is its answer's enum value, so `pressed` maps straight back to an answer.
    buttonData[count++] = {okFlags, static_cast<int>(MessageBoxAnswer::Ok), "OK"};
    if (buttons == MessageBoxButtons::OkCancel)
        buttonData[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                               static_cast<int>(MessageBoxAnswer::Cancel), "Cancel"};

    Uint32 flags = 0;
    switch (icon) {
    case MessageBoxIcon::Error: flags = SDL_MESSAGEBOX_ERROR; break;
    case MessageBoxIcon::Warning: flags = SDL_MESSAGEBOX_WARNING; break;
    case MessageBoxIcon::Information: flags = SDL_MESSAGEBOX_INFORMATION; break;
    case MessageBoxIcon::None: break;
    }

    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = parent ? static_cast<SDL_Window*>(parent->sdlWindow()) : nullptr;
    data.title = caption ? caption : "";
    data.message = text ? text : "";
    data.numbuttons = count;
    data.buttons = buttonData;

    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return headlessBox(text, caption);
    // Closing the box without a button counts as the escape answer.
    if (pressed == static_cast<int>(MessageBoxAnswer::Ok))
        return MessageBoxAnswer::Ok;
    if (pressed == static_cast<int>(MessageBoxAnswer::Cancel) || buttons == MessageBoxButtons::OkCancel)
        return MessageBoxAnswer::Cancel;
    return MessageBoxAnswer::Ok;
}

} // namespace platform
