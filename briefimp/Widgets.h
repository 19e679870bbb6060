// The dialog's small controls, drawn into the dialog's pixels with the baked
// font: push buttons, static texts, a two-column list, a horizontal slider
// and a one-line text field.
#pragma once

#include "briefimp/BitmapFont.h"

#include <functional>
#include <string>
#include <vector>

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

namespace colours {
constexpr uint32_t face = 0xFFD4D0C8;
constexpr uint32_t light = 0xFFFFFFFF;
constexpr uint32_t shadow = 0xFF808080;
constexpr uint32_t dark = 0xFF404040;
constexpr uint32_t text = 0xFF000000;
constexpr uint32_t window = 0xFFFFFFFF;
constexpr uint32_t selection = 0xFF0A246A;
constexpr uint32_t selectedText = 0xFFFFFFFF;
} // namespace colours

void fillRect(PixelTarget& target, const Rect& r, uint32_t colour);
// A raised (or, when `sunken`, lowered) border one pixel wide inside `r`.
void drawBevel(PixelTarget& target, const Rect& r, bool sunken);

class Widget {
public:
    explicit Widget(Rect rect) : rect(rect) {}
    virtual ~Widget() = default;
    virtual void paint(PixelTarget& target, const BitmapFont& font) const = 0;
    // Each answers true when the widget took the input.
    virtual bool mouseDown(int, int) { return false; }
    virtual bool mouseUp(int, int) { return false; }
    virtual bool mouseMove(int, int) { return false; }
    virtual bool wheel(int) { return false; }
    virtual bool key(int32_t, bool) { return false; }
    virtual bool character(uint32_t) { return false; }

    Rect rect;
};

class Label : public Widget {
public:
    Label(Rect rect, std::string text) : Widget(rect), text(std::move(text)) {}
    void paint(PixelTarget& target, const BitmapFont& font) const override;
    std::string text;
};

class Button : public Widget {
public:
    Button(Rect rect, std::string text, std::function<void()> clicked, bool isDefault = false)
        : Widget(rect), text(std::move(text)), clicked(std::move(clicked)), isDefault(isDefault) {}
    void paint(PixelTarget& target, const BitmapFont& font) const override;
    bool mouseDown(int x, int y) override;
    bool mouseUp(int x, int y) override;
    bool mouseMove(int x, int y) override;

    std::string text;
    std::function<void()> clicked;
    bool isDefault;

private:
    bool held_ = false;
    bool over_ = false;
};

// Rows of text with one tab stop; `selected` notifies on every left release
// over a row, and on keyboard moves.
class ListBox : public Widget {
public:
    ListBox(Rect rect, int tabStop, std::function<void()> selected) : Widget(rect), tabStop(tabStop), selected(std::move(selected)) {}
    void paint(PixelTarget& target, const BitmapFont& font) const override;
    bool mouseDown(int x, int y) override;
    bool mouseUp(int x, int y) override;
    bool wheel(int delta) override;
    bool key(int32_t code, bool down) override;
    void setRows(std::vector<std::string> rows);
    // Double clicks: a release on the selected row within half a second.
    bool lastWasDoubleClick() const { return doubleClick_; }

    int rowHeight = 16;
    int tabStop;
    std::function<void()> selected;
    std::vector<std::string> rows;
    int current = -1;
    int firstShown = 0;

private:
    int rowAt(int y) const;
    bool pressed_ = false;
    bool doubleClick_ = false;
    uint32_t lastRelease_ = 0;
};

// A horizontal slider; `moved` notifies on every position change while it is
// dragged or stepped, and once more when the drag or the key is released.
class Slider : public Widget {
public:
    Slider(Rect rect, int minimum, int maximum, int page, std::function<void()> moved)
        : Widget(rect), minimum(minimum), maximum(maximum), page(page), moved(std::move(moved)) {}
    void paint(PixelTarget& target, const BitmapFont& font) const override;
    bool mouseDown(int x, int y) override;
    bool mouseUp(int x, int y) override;
    bool mouseMove(int x, int y) override;
    bool key(int32_t code, bool down) override;
    Rect thumb() const;

    int minimum, maximum, page;
    int position = 0;
    std::function<void()> moved;

private:
    int positionAt(int x) const;
    bool dragging_ = false;
    bool stepping_ = false;
};

class TextField : public Widget {
public:
    TextField(Rect rect, std::function<void()> entered) : Widget(rect), entered(std::move(entered)) {}
    void paint(PixelTarget& target, const BitmapFont& font) const override;
    bool character(uint32_t c) override;

    std::string text;
    std::function<void()> entered;
};
