// Dialog descriptions: the data build refuses records the loader would skip
// or build wrongly, naming file and line, and packs what it accepts.
#include "DataFiles.h"

#include <gtest/gtest.h>

using namespace datatest;

namespace {

TEST(DialogData, textres_refuses_descriptions_the_loader_would_skip_naming_file_and_line)
{
    // The tool gets this stage folder as its last argument and looks up pictures under imag and
    // fonts under none. pic.tga and arial9 are there; gone.tga and nofont are not.
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "stage" / "imag");
    std::filesystem::create_directories(dir.path() / "stage" / "none");
    std::ofstream(dir.path() / "stage" / "imag" / "pic.tga") << "x";
    // This 16-character name makes a_long_picture_name.tga pass below, so only the first 16
    // characters of a picture name are matched.
    std::ofstream(dir.path() / "stage" / "imag" / "a_long_picture_n") << "x";
    std::ofstream(dir.path() / "stage" / "none" / "arial9.fif") << "x";
    const std::string good = "Control-Type: Button\nControl-ID: ok\nPicture-List: <pic_standard 0 0 pic.tga>\n"
                             "Font-List: <font arial9>\n";
    struct Case {
        const char* what;
        std::string text;
        const char* message;  // null: accepted
    };
    // Keys and types are matched with case: "button" is unknown. A record whose only type key is
    // "control-type" counts as having no type and is reported at its first line. "Drop-Down:yes"
    // lacks the blank after the colon.
    const Case cases[] = {
        {"a well-formed record", good + "\nControl-Type: VListBox\nDrop-Down: yes\nBack-Image: pic.tga\n", nullptr},
        {"a long picture name", "Control-Type: Image\nPicture-List: <image a_long_picture_name.tga>\n", nullptr},
        {"an unknown type", good + "\nControl-Type: Buttons\n", ":6: unknown control type \"Buttons\""},
        {"a type in another case", "Control-Type: button\n", ":1: unknown control type \"button\""},
        {"no type", good + "\ncontrol-type: Button\nControl-ID: x\n", ":6: record without \"Control-Type\""},
        {"a numeric id", "Control-Type: Button\nControl-ID: 12\n", ":2: numeric control id \"12\""},
        {"a drop-down without its one blank", "Control-Type: VListBox\nDrop-Down:yes\n",
         ":2: drop-down switch must be written"},
        {"a missing picture", "Control-Type: Image\nPicture-List: <image 0 0 pic.tga><x 1 2 gone.tga>\n",
         ":2: picture \"gone.tga\" is not in the data"},
        {"a missing font", "Control-Type: StaticText\nFont-List: <font arial9> <shadow nofont>\n",
         ":2: font \"nofont\" is not in the data"},
        {"a missing picture file key", "Control-Type: Counter\nBack-Image: gone.tga\n",
         ":2: picture \"gone.tga\" is not in the data"},
        {"what the key-value mode refuses", "Control-Type: Button\nbroken line\n", ":2: line without a key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::path in = dir.path() / "case.dlg", out = dir.path() / "out.dlg", log = dir.path() / "log";
        std::filesystem::remove(out);
        std::ofstream(in, std::ios::binary) << c.text;
        // The command is built by hand, unlike runTool, so the tool's error output reaches the log
        // instead of being silenced.
        std::string command = quoted(toolPath("textres")) + " dlg " + quoted(in) + " " + quoted(out) + " " +
                              quoted(dir.path() / "stage") + " 2>" + quoted(log);
        int status = std::system(command.c_str());
        std::string messages = readFile(log);
        // Any nonzero status counts as refusal here.
        EXPECT_EQ(status == 0, c.message == nullptr) << messages;
        EXPECT_EQ(std::filesystem::exists(out), c.message == nullptr);
        if (c.message) {
            // The message must be the input path followed directly by the line and the text, for
            // example ".../case.dlg:6: unknown control type \"Buttons\"".
            EXPECT_NE(messages.find(in.string() + c.message), std::string::npos) << messages;
        }
    }
}

TEST(DialogData, descriptions_are_packed_with_crlf_under_their_bare_names)
{
    std::string infoview = readFile(stageDir() / "none" / "infoview.dlg");
    ASSERT_FALSE(infoview.empty());
    EXPECT_TRUE(hasOnlyCrLf(infoview));
    // Entry names stop where the picture cache's key does, at 16 characters.
    for (const char* name : {"buttmini_norm.tg", "buttexit_norm.tg"})
        EXPECT_TRUE(std::filesystem::exists(stageDir() / "imag" / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(stageDir() / "none" / "albertus_M_10.fif"));
}

TEST(DialogData, the_goal_edit_dialog_has_its_three_buttons_each_captioned)
{
    const std::string text = readFile(stageDir() / "none" / "cmpgoaledit800.dlg");
    ASSERT_FALSE(text.empty());
    const std::string strings = readFile(std::filesystem::path(ZK3_SOURCE_DIR) / "data" / "strings" / "strings.txt");
    for (const char* id : {"exit", "addagoal", "remove"}) {
        SCOPED_TRACE(id);
        // Requiring CR LF after the id keeps "exit" from matching a longer id that begins with it.
        const size_t at = text.find(std::string("Control-ID: ") + id + "\r\n");
        ASSERT_NE(at, std::string::npos);
        // The record is taken from the nearest "Control-Type: " before the id up to the blank line
        // after it, or to the end of the file.
        const size_t start = text.rfind("Control-Type: ", at);
        const size_t end = text.find("\r\n\r\n", at);
        const std::string record = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_EQ(record.rfind("Control-Type: Button\r\n", 0), 0u) << record;
        const size_t caption = record.find("Caption: ");
        ASSERT_NE(caption, std::string::npos) << record;
        // 9 is the length of "Caption: "; the caption id runs to the end of that line.
        const std::string captionId = record.substr(caption + 9, record.find("\r\n", caption) - caption - 9);
        // A leading line feed and a trailing blank make the id match only whole at the start of a
        // line, so 4106 does not match 41060.
        EXPECT_NE(strings.find("\n" + captionId + " "), std::string::npos) << captionId;
    }
}

} // namespace
