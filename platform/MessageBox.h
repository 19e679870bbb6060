// Message boxes for fatal errors and reports. With a display they are SDL
// boxes; headless the text goes to standard error and the platform log, and
// the box takes its default answer at once.
#pragma once

namespace platform {

class Window;

enum class MessageBoxIcon { None, Error, Warning, Information };
enum class MessageBoxButtons { Ok, OkCancel };
enum class MessageBoxAnswer { Ok = 1, Cancel = 2 };

// Shows the box modally and returns the answer. Texts are in code page 1252,
// like every built-in 8-bit text of the program. `parent` may be null. The
// default answer (Enter, or headless) is the first button.
MessageBoxAnswer showMessageBox(Window* parent, const char* text, const char* caption,
                                MessageBoxIcon icon = MessageBoxIcon::None,
                                MessageBoxButtons buttons = MessageBoxButtons::Ok);

// The headless form of the box, "[caption] text", as written to standard error.
// Null texts count as empty.
void formatHeadlessMessage(char* out, unsigned outSize, const char* text, const char* caption);

} // namespace platform
