/*
 * Runs the importer as a windowed program. ImportDialog implements ImporterHost with widgets
 * painted by BitmapFont into a pixel buffer, and it turns widget callbacks and window events into
 * importDialogProc calls. run opens the dialog, sends Init and only then opens the preview beside
 * it. It then loops, repainting dirty windows and dispatching events, until the importer is closed
 * or termination is requested, and sends Destroy last. The file chooser reuses the dialog window:
 * while choosing_ is set, painting and input use the chooser's widgets, and chooseImageFile runs a
 * nested event loop.
 */
#include "briefimp/ImportDialog.h"

#include "briefimp/BitmapFont.h"
#include "briefimp/MessageWindow.h"
#include "briefimp/ProgramEnvironment.h"
#include "briefimp/Widgets.h"
#include "briefimp/core/FileFilters.h"
#include "briefimp/core/Importer.h"
#include "briefimp/core/UserImage.h"

#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/PictureWindow.h"
#include "platform/SdlKeys.h"
#include "platform/TerminationSignals.h"
#include "platform/Window.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

namespace keys = platform::keys;
using platform::PictureEvent;
using platform::PictureEventType;

namespace {

// The dialog's layout is given in dialog units of an 8-point font.
Rect dialogUnits(int x, int y, int w, int h) { return {x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8}; }

constexpr char dialogTitle[] = "Hearthvale User Mission Briefing Graphics Importer";
constexpr char previewTitle[] = "Hearthvale User Mission Briefing Graphics Preview";
constexpr char chooserTitle[] = "Open missing briefing graphics";
// Dialog units scale x by 3/2 and y by 13/8, rounding down, so 282 x 162 units become 423 x 263
// pixels; the chooser's pixel layout is fitted to this size.
const Rect dialogSize = dialogUnits(0, 0, 282, 162);

class ImportDialog : public ImporterHost {
public:
    explicit ImportDialog(std::string resources) : resources_(std::move(resources)) {}
    int run();

    // With the dialog open, it is repainted first so the box opens over current content. While the
    // box runs, repaint-type events of the dialog and preview still reach handle. Without the
    // dialog, the platform's message box is used. Both windows are marked dirty afterwards because
    // the box may have covered them.
    void showMessage(const std::string& text, bool error) override
    {
        if (dialog_ && dialog_->isOpen()) {
            int x, y, w, h;
            dialog_->frame(x, y, w, h);
            repaint();
            runMessageWindow(messageCaption, text, error, font_, x, y, w, h, [this](const PictureEvent& event) {
                handle(event);
                repaint();
            });
        } else {
            platform::showMessageBox(nullptr, text.c_str(), messageCaption,
                                     error ? platform::MessageBoxIcon::Error : platform::MessageBoxIcon::None);
        }
        previewDirty_ = dialogDirty_ = true;
    }
    void setRows(const std::vector<std::string>& rows) override
    {
        list_->setRows(rows);
        dialogDirty_ = true;
    }
    int selectedRow() const override { return list_->current; }
    // A row outside the list clears the selection to -1 instead of being kept.
    void selectRow(int row) override
    {
        list_->current = row >= 0 && size_t(row) < list_->rows.size() ? row : -1;
        dialogDirty_ = true;
    }
    void invalidatePreview() override { previewDirty_ = true; }
    bool chooseImageFile(std::string& path) override;
    std::string readRegistrySetting(const std::string& name) override { return readAddonSetting(name); }
    bool listFolder(const std::string& pattern, std::vector<FolderEntry>& found) override
    {
        return listFolderEntries(pattern, found);
    }
    int sliderPosition() const override { return slider_->position; }

private:
    void buildDialog();
    void buildChooser();
    void repaint();
    void handle(const PictureEvent& event);
    void handleDialogInput(const PictureEvent& event, std::vector<std::unique_ptr<Widget>>& controls);
    void showFolder(const std::string& folder);
    void chooserPicked(bool open);

    std::string resources_;
    // Built with a reference to this dialog, through which it calls the ImporterHost methods
    // above.
    Importer importer_{*this};
    BitmapFont font_;
    std::unique_ptr<platform::PictureWindow> dialog_;
    std::unique_ptr<platform::PictureWindow> preview_;
    std::vector<uint32_t> pixels_;
    std::vector<std::unique_ptr<Widget>> controls_;
    // list_ and slider_ point into controls_, which owns them.
    ListBox* list_ = nullptr;
    Slider* slider_ = nullptr;
    // The widget that accepted the last left press; only it receives mouse moves and the release
    // until the button goes up.
    Widget* captured_ = nullptr;
    // Keeps the slider callback inert until Init has succeeded and the slider has been reset to 0,
    // so no Slider event reaches the importer before the preview exists.
    bool sliderReady_ = false;
    bool previewDirty_ = true;
    bool dialogDirty_ = true;

    // The file chooser, shown in the dialog's place while it runs.
    std::vector<std::unique_ptr<Widget>> chooser_;
    TextField* pathField_ = nullptr;
    ListBox* files_ = nullptr;
    ListBox* filters_ = nullptr;
    std::vector<std::string> fileNames_;  // beside the rows: "" for "..", names ending in "/" for folders
    std::string folder_;
    // Switches painting and input to chooser_ and keeps chooseImageFile's loop running; Cancel,
    // Escape and the close box clear it.
    bool choosing_ = false;
    bool chosen_ = false;
};

void ImportDialog::buildDialog()
{
    // Hands ownership of a new widget to controls_ and returns the raw pointer. Order matters,
    // because a press goes to the first widget in this order that contains the point and accepts
    // it.
    auto add = [&](Widget* w) {
        controls_.emplace_back(w);
        return w;
    };
    auto list = std::make_unique<ListBox>(dialogUnits(7, 18, 266, 69), 150,
                                          [this] { importDialogProc(importer_, DialogEvent::SelectionChanged); });
    list_ = list.get();
    controls_.push_back(std::move(list));
    add(new Button(dialogUnits(223, 141, 50, 14), "Quit", [this] { importDialogProc(importer_, DialogEvent::Close); }, true));
    add(new Label(dialogUnits(39, 7, 50, 8), "mission title"));
    add(new Label(dialogUnits(143, 7, 50, 8), "mission file"));
    add(new Button(dialogUnits(7, 97, 71, 15), "Load Missingbriefing",
                   [this] { importDialogProc(importer_, DialogEvent::LoadImage); }));
    add(new Button(dialogUnits(85, 97, 71, 15), "Delete Image",
                   [this] { importDialogProc(importer_, DialogEvent::DeleteImage); }));
    slider_ = static_cast<Slider*>(add(new Slider(dialogUnits(47, 121, 112, 9), sliderMinimum, sliderMaximum, sliderPage, [this] {
        if (sliderReady_)
            importDialogProc(importer_, DialogEvent::Slider);
    })));
    add(new Button(dialogUnits(7, 140, 48, 15), "Save", [this] { importDialogProc(importer_, DialogEvent::Save); }));
    add(new Label(dialogUnits(16, 122, 37, 8), "Alpha:"));
}

void ImportDialog::buildChooser()
{
    // The chooser is laid out in pixels with 10-pixel margins: width is 423 - 20 = 403, and Open
    // and Cancel start at x 253 and 338, so Cancel ends 10 pixels from the right edge.
    const int width = dialogSize.width - 20;
    auto field = std::make_unique<TextField>(Rect{10, 28, width, 24}, [this] { chooserPicked(true); });
    pathField_ = field.get();
    auto files = std::make_unique<ListBox>(Rect{10, 56, width, 96}, 1000, [this] { chooserPicked(false); });
    files_ = files.get();
    // Picking a filter re-lists the current folder with it. A cleared selection falls back to the
    // first filter, so showFolder always has one.
    auto filters = std::make_unique<ListBox>(Rect{10, 172, width, 52}, 1000, [this] {
        if (filters_->current < 0)
            filters_->current = 0;
        showFolder(folder_);
    });
    filters_ = filters.get();
    std::vector<std::string> captions;
    for (const FileFilter& f : fileFilters)
        captions.push_back(f.caption);
    filters_->setRows(captions);
    filters_->current = 0;
    chooser_.push_back(std::make_unique<Label>(Rect{10, 8, width, 16}, chooserTitle));
    chooser_.push_back(std::move(field));
    chooser_.push_back(std::move(files));
    chooser_.push_back(std::make_unique<Label>(Rect{10, 155, width, 16}, "Files of type:"));
    chooser_.push_back(std::move(filters));
    chooser_.push_back(std::make_unique<Button>(Rect{dialogSize.width - 170, 230, 75, 24}, "Open", [this] { chooserPicked(true); }, true));
    chooser_.push_back(std::make_unique<Button>(Rect{dialogSize.width - 85, 230, 75, 24}, "Cancel", [this] { choosing_ = false; }));
}

void ImportDialog::showFolder(const std::string& folder)
{
    folder_ = folder;
    std::vector<FolderEntry> found;
    // A failed listing leaves found empty, so only the parent row shows.
    listFolderEntries(folder + "/*.*", found);
    std::vector<std::string> folders, pictures;
    for (const FolderEntry& e : found) {
        if (e.name == "." || e.name == "..")
            continue;
        if (e.folder)
            folders.push_back(e.name + "/");
        else if (passesFilter(e.name, fileFilters[std::max(filters_->current, 0)]))
            pictures.push_back(e.name);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(pictures.begin(), pictures.end());
    // Row 0 is always the parent row, stored as "". Folders follow, then matching files, each
    // group sorted by byte order.
    fileNames_ = {""};
    fileNames_.insert(fileNames_.end(), folders.begin(), folders.end());
    fileNames_.insert(fileNames_.end(), pictures.begin(), pictures.end());
    std::vector<std::string> rows;
    // Names are UTF-8 on disk; the list's font draws Latin-1.
    for (const std::string& name : fileNames_)
        rows.push_back(name.empty() ? "../" : platform::utf8ToLatin1(name));
    // rows and fileNames_ stay index-aligned, which chooserPicked relies on when it maps
    // files_->current back to a name.
    files_->setRows(rows);
    // The root gets no extra slash, so the field shows "/" rather than "//".
    pathField_->text = folder == "/" ? "/" : folder + "/";
    dialogDirty_ = true;
}

void ImportDialog::chooserPicked(bool open)
{
    namespace fs = std::filesystem;
    std::string target;
    // The list row is used for list clicks, and for Open or Enter when the field still shows the
    // selected row's path, as it does after a single click. Otherwise the typed text is used.
    // Example: in /home/u, a single click on "pics/" writes /home/u/pics/ to the field, and Open
    // then matches that row and enters the folder.
    if (!open || (files_->current >= 0 && pathField_->text == folder_ + "/" + fileNames_[size_t(files_->current)])) {
        if (files_->current < 0)
            return;
        const std::string& name = fileNames_[size_t(files_->current)];
        // The parent row maps to folder_'s parent path. Folder rows lose their trailing slash, so
        // "pics/" in /home/u gives /home/u/pics.
        target = name.empty() ? fs::path(folder_).parent_path().string() : folder_ + "/" + name;
        if (!target.empty() && target.back() == '/' && target.size() > 1)
            target.pop_back();
        // A single click only puts the choice in the field; a double click or Open goes on to act
        // on it.
        if (!open && !files_->lastWasDoubleClick()) {
            pathField_->text = target + (name.empty() || name.back() == '/' ? "/" : "");
            return;
        }
    } else {
        target = pathField_->text;
        while (target.size() > 1 && target.back() == '/')
            target.pop_back();
    }
    std::error_code error;
    if (target.empty())
        target = "/";
    // A folder is entered in canonical form, so folder_ stays absolute. A regular file ends the
    // chooser with its path left in the field. Anything else, such as a missing path, leaves the
    // chooser open as it is.
    if (fs::is_directory(target, error)) {
        showFolder(fs::weakly_canonical(target, error).string());
    } else if (fs::is_regular_file(target, error)) {
        pathField_->text = target;
        chosen_ = true;
        choosing_ = false;
    }
}

bool ImportDialog::chooseImageFile(std::string& path)
{
    // Only works while the dialog window is open. The chooser is built on first use, then reused,
    // and each run starts in the current working directory.
    if (!dialog_ || !dialog_->isOpen())
        return false;
    if (chooser_.empty())
        buildChooser();
    std::error_code error;
    showFolder(std::filesystem::current_path(error).string());
    choosing_ = true;
    chosen_ = false;
    // captured_ may point into the other widget set, so it is dropped on entry and again on exit.
    captured_ = nullptr;
    dialogDirty_ = true;
    // This nested loop keeps routing dialog events to the chooser. It ends when a file is picked,
    // the chooser is cancelled, the importer closes or termination is requested.
    while (choosing_ && !importer_.closed && !platform::terminationRequested()) {
        repaint();
        PictureEvent event;
        if (platform::PictureWindow::nextEvent(event, 50))
            handle(event);
    }
    choosing_ = false;
    captured_ = nullptr;
    dialogDirty_ = true;
    if (chosen_)
        path = pathField_->text;
    return chosen_;
}

void ImportDialog::repaint()
{
    // The dialog buffer is always redrawn whole, so any change only needs dialogDirty_ set.
    if (dialogDirty_ && dialog_) {
        dialogDirty_ = false;
        PixelTarget target{pixels_.data(), dialogSize.width, dialogSize.height, 0, 0, dialogSize.width, dialogSize.height};
        fillRect(target, {0, 0, dialogSize.width, dialogSize.height}, colours::face);
        for (const auto& w : choosing_ ? chooser_ : controls_)
            w->paint(target, font_);
        dialog_->present(pixels_.data(), dialogSize.width, dialogSize.height, dialogSize.width);
    }
    if (previewDirty_ && preview_) {
        previewDirty_ = false;
        // The importer composes the preview into its canvas, which is shown at the canvas's own
        // size. preview_ exists only after a successful Init.
        paintPreview(importer_);
        const BriefImage& canvas = *importer_.canvas;
        preview_->present(canvas.pixels, canvas.width, canvas.height, canvas.width);
    }
}

void ImportDialog::handleDialogInput(const PictureEvent& event, std::vector<std::unique_ptr<Widget>>& controls)
{
    switch (event.type) {
    case PictureEventType::ButtonDown:
        if (event.keyCode != keys::MouseLeft)
            break;
        // The first widget whose rectangle contains the point and whose mouseDown accepts the
        // press takes the capture. Window mouse capture keeps moves and the release coming even
        // outside the window.
        for (auto& w : controls)
            if (w->rect.contains(event.x, event.y) && w->mouseDown(event.x, event.y)) {
                captured_ = w.get();
                dialog_->setCaptureMouse(true);
                break;
            }
        break;
    case PictureEventType::MouseMove:
        if (captured_)
            captured_->mouseMove(event.x, event.y);
        break;
    case PictureEventType::ButtonUp:
        if (event.keyCode == keys::MouseLeft && captured_) {
            // captured_ is cleared before mouseUp because the release may run a callback that
            // resets and uses captured_ itself, such as Load starting the chooser's nested loop.
            Widget* w = captured_;
            captured_ = nullptr;
            dialog_->setCaptureMouse(false);
            w->mouseUp(event.x, event.y);
        }
        break;
    case PictureEventType::Wheel:
        (choosing_ ? files_ : list_)->wheel(event.wheelDelta);
        break;
    case PictureEventType::KeyDown:
    case PictureEventType::KeyUp: {
        bool down = event.type == PictureEventType::KeyDown;
        if (event.keyCode == keys::Escape) {
            if (down) {
                if (choosing_)
                    choosing_ = false;
                else
                    importDialogProc(importer_, DialogEvent::Close);
            }
        } else if (!choosing_ && event.keyCode == keys::Return) {
            // Enter presses the default button, "Quit".
            if (down)
                importDialogProc(importer_, DialogEvent::Close);
        } else if (choosing_) {
            // In the chooser every other key, Return included, goes to the file list. In the
            // dialog, the mission list sees keys first and the slider gets those it declines.
            files_->key(event.keyCode, down);
        } else if (!list_->key(event.keyCode, down)) {
            slider_->key(event.keyCode, down);
        }
        break;
    }
    case PictureEventType::Character:
        if (choosing_)
            pathField_->character(event.character);
        break;
    default:
        // Unhandled event types return without marking the dialog dirty.
        return;
    }
    dialogDirty_ = true;
}

void ImportDialog::handle(const PictureEvent& event)
{
    if (dialog_ && event.window == dialog_->id()) {
        switch (event.type) {
        case PictureEventType::CloseRequested:
            // The close box first ends a running chooser, like Cancel, and closes the dialog only
            // when no chooser is shown.
            if (choosing_)
                choosing_ = false;
            else
                importDialogProc(importer_, DialogEvent::Close);
            break;
        case PictureEventType::Activated:
        case PictureEventType::Deactivated:
            importDialogProc(importer_, DialogEvent::Activate);
            break;
        case PictureEventType::Exposed:
            dialogDirty_ = true;
            importDialogProc(importer_, DialogEvent::Paint);
            break;
        case PictureEventType::FileDropped:
            // Drops are ignored while the chooser runs, so no import starts inside its nested
            // loop.
            if (!choosing_)
                importDialogProc(importer_, DialogEvent::DropFile, event.path);
            break;
        default:
            handleDialogInput(event, choosing_ ? chooser_ : controls_);
            break;
        }
    } else if (preview_ && event.window == preview_->id()) {
        switch (event.type) {
        case PictureEventType::Activated:
        case PictureEventType::Deactivated:
        case PictureEventType::Exposed:
            previewDirty_ = true;
            break;
        case PictureEventType::FileDropped:
            if (!choosing_)
                importDialogProc(importer_, DialogEvent::DropFile, event.path);
            break;
        default:
            break;  // the preview has no close box of its own: it goes with the dialog
        }
    }
}

int ImportDialog::run()
{
    // If the importer does not start, the program ends with code 0 and no window. A missing font
    // only costs the texts.
    if (!startImporter(importer_, resources_ + "background.tga"))
        return 0;
    if (!font_.load(resources_, "briefimp"))
        std::cerr << "briefimp: the font in " << resources_ << " is missing; texts are not drawn" << std::endl;
    dialog_ = std::make_unique<platform::PictureWindow>(dialogTitle, 0, 0, dialogSize.width, dialogSize.height);
    if (!dialog_->isOpen()) {
        std::cerr << "briefimp: no display to show the dialog on; run it with --script FILE instead" << std::endl;
        return 1;
    }
    pixels_.assign(size_t(dialogSize.width) * size_t(dialogSize.height), colours::face);
    buildDialog();
    repaint();
    // The preview window and the slider only come into play when Init succeeds; otherwise the
    // dialog runs without a preview.
    if (importDialogProc(importer_, DialogEvent::Init)) {
        // The preview's top-left corner is the dialog's top-right corner.
        int x, y, w, h;
        dialog_->frame(x, y, w, h);
        preview_ = std::make_unique<platform::PictureWindow>(previewTitle, x + w, y, previewWidth, previewHeight);
        slider_->position = 0;
        sliderReady_ = true;
        previewDirty_ = true;
    }
    // The 50 timeout lets the loop recheck closed and termination even when no events arrive.
    while (!importer_.closed && !platform::terminationRequested()) {
        repaint();
        PictureEvent event;
        if (platform::PictureWindow::nextEvent(event, 50))
            handle(event);
    }
    // Destroy reaches the importer while both windows still exist; the preview is then closed
    // before the dialog.
    importDialogProc(importer_, DialogEvent::Destroy);
    preview_.reset();
    dialog_.reset();
    return 0;
}

} // namespace

int runImportDialog(const std::string& resourceFolder)
{
    ImportDialog dialog(resourceFolder);
    return dialog.run();
}
