// The text field of the toolkit: 16-bit characters in one or several lines,
// a view window that follows the cursor, selection, clipboard and character
// filters. Dialog fields, the combo box's text, text prompts and the console
// line are all edit controls.
#pragma once

#include "game/ui/IGCaptionView.h"

#include <cstdint>
#include <map>
#include <string>

class BitMapFont;
class IGSlider;

class IGEdit : public IGCaptionView {
public:
    struct LineInfo {
        int32_t chars = 0;  // characters of the visual line, its break character not counted
        int32_t width = 0;  // pen x where the line's layout ended, left margin included
    };

    IGEdit(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption);
    ~IGEdit() override;

    // Input.
    void onNotify(IGViewBase* sender, int32_t code) override;
    void onAnimate(int32_t steps, int32_t value) override;
    void onPaint() override;
    bool onDrag(const Point<int>& p) override;
    bool onPress(const Point<int>& p, int32_t key) override;
    bool onRelease(const Point<int>& p, int32_t key) override;
    bool onWheel(const Point<int>& p, int32_t delta) override;
    void onCooked(int32_t ch) override;
    // The character index under a local point, counted from firstVisibleChar.
    int32_t charIndexAt(const Point<int>& p);

    // Text model.
    uint32_t filterChar(uint32_t ch) const;
    int32_t insert(uint32_t ch, int32_t position, bool raw);
    int32_t insert(const char* text, int32_t position);
    int32_t FilterString(const char* source, std::u16string& out) const;
    const std::string& doDownStream(const std::u16string& source);
    const std::string& getText();
    void DeleteSelection();
    void CopyClipBoard();
    void PasteClipBoard();
    void clearText();
    uint32_t getDisplayChar(int32_t index) const;
    bool isSelected(int32_t index) const;
    void clearSelection();
    int32_t getCursor() const { return cursor; }
    // The characters that count: the stored ones up to maxLength.
    int32_t length() const;

    void setText(const char* text, bool relayout);
    void setTextString(const std::string& text, bool relayout);
    void setMultiLine(bool on) { multiLine = on; }
    void setInsertMode(bool on) { insertMode = on; }
    void setPassword(bool on) { password = on; }
    void setFilter(int32_t mode) { filterMode = mode; }
    void setWrapMode(int32_t mode) { wrapMode = mode; }
    void setNotifyEmpty(bool on) { notifyEmpty = on; }
    void setSelection(int32_t anchor, int32_t end);
    void setShowLineNumbers(bool on);
    void setAlignment(int32_t value, bool relayout);
    void setShowFrame(bool on, uint16_t color);
    void setTextColor(uint32_t color) { textColor = color; }
    void setCursorShadow(bool on) { cursorShadow = on; }
    void setFixedVisibleCount(int32_t count);
    void relayout() { layoutLines(); }
    void measureLineNumberMargin();

    // Settings and the text getters of the view.
    void setFont(BitMapFont* newFont, bool relayout);
    void setFontName(const char* name, bool relayout);
    void setShadow(BitMapFont* shadow, const Point<int>& offset, uint32_t color);
    void setMargins(const Point<int>& leftTop, const Point<int>& rightBottom, bool relayout);
    void setActAsTextBox(bool on, bool multi);
    void setShowVSlider(bool show, bool relayout);
    void setMaxLength(int32_t maximum, int32_t minimum);
    void setNumber(int32_t value, bool relayout);
    std::string getSelection();
    // Copies count characters from start into a buffer of size bytes; always
    // terminated, never more than size - 1 bytes. False when the range lies
    // outside the text or there is no room.
    bool getCaption(char* buffer, uint32_t size, int32_t start, int32_t count);

    // Layout and cursor.
    void layoutLines();
    void layoutVisibleLines();
    void updateCursor();
    void moveCursor(int32_t command, int32_t value, bool keepInside, bool relayout);
    void navigate(int32_t command, int32_t value);
    bool isSelecting() const;
    void normalizeSelection();
    int32_t lineChars(int32_t line) const;
    int32_t lineWidth(int32_t line) const;

    BitMapFont* shadowFont = nullptr;
    Point<int> shadowOffset{0, 0};
    uint32_t shadowColor = 0;
    bool cursorShadow = true;
    bool password = false;
    bool multiLine = true;
    bool insertMode = true;
    bool showLineNumbers = false;
    bool fixedVisibleCount = false;
    bool actAsTextBox = false;
    bool showFrame = false;
    bool notifyEmpty = false;
    int32_t filterMode = 10;
    int32_t wrapMode = 1;
    bool mouseSelecting = false;
    int32_t cursor = 0;
    int32_t cursorOffset = 0;
    int32_t firstVisibleChar = 0;
    int32_t visibleCount = 0;
    std::map<int32_t, LineInfo> lines;
    int32_t firstVisibleLine = 0;
    int32_t cursorLine = 0;
    int32_t cursorColumn = 0;
    int32_t visibleLines = 0;
    int32_t cursorVisible = 1;
    uint32_t textColor = 0xFFFF;
    uint32_t selectionColor = 0xFF00;
    int32_t selectionAnchor = -1;
    int32_t selectionEnd = -1;
    int32_t selectionFirst = -1;
    int32_t selectionLast = -1;
    std::u16string text;
    std::string narrowText;
    int32_t minLength = 0;
    int32_t maxLength = 1000;
    int32_t lineNumberMargin = 0;
    int32_t leftMargin = 4;
    int32_t topMargin = 4;
    int32_t rightMargin = 4;
    int32_t bottomMargin = 4;
    IGSlider* slider = nullptr;
    int32_t alignment = 1;
    int32_t lineFeedWidth = 0;
    int32_t lineHeight = 0;
    bool keyConsumed = false;
    uint16_t frameColor = 0;
    bool keyAccepted = false;

private:
    void layout(bool visibleOnly);
    void runCommand(int32_t command, int32_t value, bool keepInside, bool relayout);
    void stepLeft(int32_t count, bool relayout);
    void stepRight(int32_t count, bool relayout);
    void keepCursorInside();
    void updateSlider();
    void notifyEmptiness();
    int32_t lineStartX(int32_t line, bool raiseToMargin) const;
    void glyphSize(uint32_t ch, int32_t& width, int32_t& height) const;
};
