// The help texts against the program: every command-line option and every
// configuration key the program accepts is described, taken from the
// tables the program itself reads them with.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cctype>
#include <string>
#include <vector>

#include "bdf.h"
#include "core/command_line.h"
#include "core/config.h"
#include "dialogs/help.h"
#include "quorvin_version.h"

namespace {

bool wordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// `name` stands in `text` as a word of its own: no letter, digit, "_" or
// "-" right before it, no letter, "_" or "-" right after it (a digit may
// follow: "color0" names the key "color").
bool mentions(const std::string& text, const std::string& name) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        char before = at > 0 ? text[at - 1] : ' ';
        char after = at + name.size() < text.size() ? text[at + name.size()] : ' ';
        if (wordCharacter(before) || before == '-') continue;
        if ((wordCharacter(after) && !std::isdigit(static_cast<unsigned char>(after))) ||
            after == '-')
            continue;
        return true;
    }
    return false;
}

std::string topicText(const char* label) {
    for (const HelpTopic& t : HelpTopics())
        if (std::string(t.label) == label) return t.text;
    ADD_FAILURE() << "no topic " << label;
    return std::string();
}

TEST(HelpTexts, MentionsFindsWholeNamesOnly) {
    EXPECT_TRUE(mentions("-h, -help: print", "-h"));
    EXPECT_FALSE(mentions("-hres dpi", "-h"));
    EXPECT_FALSE(mentions("--help", "-help"));
    EXPECT_FALSE(mentions("-geometry", "-g"));
    EXPECT_TRUE(mentions("color0 to color19", "color"));
    EXPECT_FALSE(mentions("unicode_name_file", "name_file"));
    EXPECT_FALSE(mentions("eolType", "eol"));
    EXPECT_TRUE(mentions("eol name:", "eol"));
}

TEST(HelpTexts, TheProgramListsEveryCommandLineOption) {
    std::string text = topicText("The Program");
    int checked = 0;
    for (const XrmOptionDescRec& o : quorvinOptions) {
        EXPECT_TRUE(mentions(text, o.option)) << o.option;
        // Its resource, without the leading "*".
        std::string resource = o.specifier + 1;
        EXPECT_TRUE(mentions(text, resource)) << resource;
        ++checked;
    }
    for (const InformationOption& o : kInformationOptions) {
        EXPECT_TRUE(mentions(text, o.name)) << o.name;
        ++checked;
    }
    EXPECT_EQ(checked, QUORVIN_OPTION_COUNT + QUORVIN_INFORMATION_OPTION_COUNT);
}

TEST(HelpTexts, TheConfigurationFileListsEveryKey) {
    std::string text = topicText("Configuration File");
    std::vector<const char*> keys = bdfOptionKeyNames();
    std::vector<const char*> application = SetupKeyNames();
    EXPECT_GE(keys.size(), 10u);
    EXPECT_GE(application.size(), 10u);
    keys.insert(keys.end(), application.begin(), application.end());
    for (const char* key : keys) EXPECT_TRUE(mentions(text, key)) << key;
}

// Every name in the tables is a key the reader takes: a file of all of
// them gives no "unknown configuration option" warning.
TEST(HelpTexts, EveryKeyOfTheTablesIsRead) {
    std::string file;
    for (const char* key : bdfOptionKeyNames()) file += std::string(key) + " 1\n";
    for (const char* key : SetupKeyNames()) file += std::string(key) + "1 1\n";
    std::FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs(file.c_str(), f);
    std::rewind(f);
    testing::internal::CaptureStderr();
    AppSettings settings;
    SetDefaultSettings(&settings);
    ReadSetupFile(f, &settings);
    std::string warnings = testing::internal::GetCapturedStderr();
    std::fclose(f);
    EXPECT_EQ(warnings.find("unknown configuration option"), std::string::npos) << warnings;
}

TEST(HelpTexts, TwelveTopicsWithTheirMnemonics) {
    struct Expected {
        const char* label;
        KeySym mnemonic;
    };
    const Expected expected[] = {
        {"About", XK_A},
        {"The Program", XK_P},
        {"Font Grid", XK_F},
        {"Glyph Editor", XK_G},
        {"Configuration File", XK_C},
        {"Setup Dialog", XK_S},
        {"Windows Font Notes", XK_W},
        {"OpenType Font Notes", XK_T},
        {"PSF Font Notes", XK_P},
        {"HEX Font Notes", XK_H},
        {"Color Notes", XK_o},
        {"Tips", XK_i},
    };
    std::span<const HelpTopic> topics = HelpTopics();
    ASSERT_EQ(topics.size(), std::size(expected));
    for (size_t i = 0; i < topics.size(); ++i) {
        EXPECT_STREQ(topics[i].label, expected[i].label);
        EXPECT_EQ(topics[i].mnemonic, expected[i].mnemonic) << topics[i].label;
    }
}

// Plain printable ASCII, which every font of the text widget shows, and
// no addresses or links.
TEST(HelpTexts, PlainTextsWithoutAddressesOrLinks) {
    for (const HelpTopic& t : HelpTopics()) {
        std::string text = t.text;
        EXPECT_GT(text.size(), 200u) << t.label;
        for (char c : text)
            EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~'))
                << t.label << ": byte " << int(static_cast<unsigned char>(c));
        for (const char* link : {"http", "www.", "mailto", "@", "ftp:"})
            EXPECT_EQ(text.find(link), std::string::npos) << t.label << ": " << link;
    }
}

TEST(HelpTexts, AboutNamesTheVersion) {
    EXPECT_EQ(
        topicText("About").rfind(std::string("quorvin ") + QUORVIN_VERSION + ", released in ", 0),
        0u);
}

TEST(HelpTexts, AboutListsEveryExportFormat) {
    const std::string about = topicText("About");
    const size_t exports = about.find("* Exports:");
    ASSERT_NE(exports, std::string::npos);
    const std::string line = about.substr(exports, about.find('\n', exports) - exports);
    for (const char* format :
         {"PSF2", "HEX", "hexdraw", "OpenType bitmap", "PCF", "Windows", "C headers"})
        EXPECT_NE(line.find(format), std::string::npos) << format << " in: " << line;
}

}  // namespace
