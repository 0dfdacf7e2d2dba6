#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <unordered_set>

#include "bdf.h"

TEST(GlyphName, KeepsEveryLengthAcrossTheInlineLimit) {
    for (size_t length = 0; length <= 40; ++length) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
        BdfGlyphName name = text;
        EXPECT_EQ(name.size(), length);
        EXPECT_EQ(name.empty(), length == 0);
        EXPECT_EQ(std::string(name.c_str()), text) << "NUL-terminated at " << length;
        EXPECT_EQ(name, text);
        EXPECT_EQ(name.heapBytes() > 0, length > 6) << length;

        BdfGlyphName copy = name;
        EXPECT_EQ(copy, name);
        // From 7 characters on, equal pointers would mean two names sharing one heap buffer.
        if (length > 6) {
            EXPECT_NE(copy.c_str(), name.c_str()) << "a copy owns its text";
        }
        BdfGlyphName moved = std::move(copy);
        EXPECT_EQ(moved, text);
        EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
    }
}

TEST(GlyphName, ZeroedMemoryIsAnEmptyName) {
    // Records Xt allocates are zeroed, not constructed.
    alignas(BdfGlyphName) unsigned char raw[sizeof(BdfGlyphName)];
    // No constructor runs on these bytes, so all-zero storage must itself read as length 0 with a
    // valid, terminated c_str().
    std::memset(raw, 0, sizeof raw);
    const BdfGlyphName& name = *reinterpret_cast<const BdfGlyphName*>(raw);
    EXPECT_TRUE(name.empty());
    EXPECT_STREQ(name.c_str(), "");
}

TEST(GlyphName, TakesItsOwnTextAndEdits) {
    BdfGlyphName name = "uni0041.alt";
    // The view points into the buffer being replaced, so the 4 characters must be copied out
    // before that buffer is released.
    name = name.view().substr(3, 4);  // from its own heap text to inline
    EXPECT_EQ(name, "0041");
    name = name.view().substr(1);  // from its own inline text
    EXPECT_EQ(name, "041");
    // Appending takes 3 characters to 8, past the inline limit, so the text has to move to the
    // heap.
    name += ".smcp";
    EXPECT_EQ(name, "041.smcp");
    name.pop_back();
    EXPECT_EQ(name, "041.smc");
    name.push_back('p');
    name.assign(3, 'x');
    EXPECT_EQ(name, "xxx");
    name.clear();
    EXPECT_TRUE(name.empty());
}

TEST(GlyphName, ComparesConvertsAndJoinsAsAString) {
    const BdfGlyphName a = "A", b = "Bravo-long-name";
    const std::string s = "A";
    EXPECT_TRUE(a == s && s == a && a == "A" && "A" == a && a == std::string_view("A"));
    EXPECT_TRUE(a != b && a < b && b > "Alpha");
    const std::string joined = a + "-" + b;
    EXPECT_EQ(joined, "A-Bravo-long-name");
    EXPECT_EQ("x" + a, "xA");
    const std::string converted = b;
    EXPECT_EQ(converted, "Bravo-long-name");
    EXPECT_EQ(std::string(b), converted);
    EXPECT_EQ(b.substr(0, 5), "Bravo");
    EXPECT_TRUE(b.starts_with("Bra") && b.ends_with("name"));
    EXPECT_EQ(b.find('-'), 5u);
    std::ostringstream out;
    out << b;
    EXPECT_EQ(out.str(), "Bravo-long-name");
    // The larger key is listed first, so finding "A" at the front shows that operator< orders the
    // map.
    std::map<BdfGlyphName, int> ordered{{b, 2}, {a, 1}};
    EXPECT_EQ(ordered.begin()->first, "A");
    // The two "A" names must hash and compare alike to collapse into one entry.
    std::unordered_set<BdfGlyphName> names{a, b, BdfGlyphName("A")};
    EXPECT_EQ(names.size(), 2u);
}

TEST(GlyphName, ArenaCopiesKeepTheirTextAfterTheArenaAndSource) {
    std::vector<BdfGlyphName> copies(41);
    {
        BdfGlyphArena arena;
        for (size_t length = 0; length <= 40; ++length) {
            const BdfGlyphName source(std::string(length, char('a' + length % 26)));
            // These 26 characters give every slot heap text to replace, even where the source is
            // empty or inline.
            copies[length] = "to be replaced by the copy";
            copies[length].assign(source, arena);
            EXPECT_EQ(copies[length], source) << length;
        }
        copies[3].assign(copies[3], arena);  // itself
    }
    // Arena and sources are gone here; strlen also checks that each text kept its terminator.
    for (size_t length = 0; length <= 40; ++length) {
        const std::string expected(length, char('a' + length % 26));
        EXPECT_EQ(copies[length].view(), expected) << length;
        EXPECT_EQ(std::strlen(copies[length].c_str()), length) << length;
    }
    // Copying, moving and replacing an arena name work as for any other.
    BdfGlyphName copied = copies[20];
    BdfGlyphName moved = std::move(copies[30]);
    copies[40] = "short";
    // The letter follows from the length: 20 gives 'u', and 30 wraps to 4, giving 'e'.
    EXPECT_EQ(copied.view(), std::string(20, 'u'));
    EXPECT_EQ(moved.view(), std::string(30, 'e'));
    EXPECT_EQ(copies[40], "short");
}
