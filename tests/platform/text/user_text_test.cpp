// Templates filled in: each placeholder once, values never read as placeholders, nested
// templates translated with their own context, and a stand-in translator's words used.
#include "text/user_text.h"

#include <gtest/gtest.h>
#include <map>

namespace korvala {
namespace {

TEST(UserText, FillsEachPlaceholderOnceInOnePass) {
    struct Case {
        UserText text;
        std::string english;
    };
    const Case cases[] = {
        {UserText::Format("C", "%2 before %1", "a", 7), "7 before a"},
        {UserText::Format("C", "%1 and %1", "x"), "x and x"},
        // A value holding a placeholder stays as it is.
        {UserText::Format("C", "%1 / %2", "%2", "b"), "%2 / b"},
        // Placeholders without a value, and percent signs, are text.
        {UserText::Format("C", "100% of %1, not %3", "one"), "100% of one, not %3"},
        {UserText::Format("C", "%1%", 5), "5%"},
        {UserText::Format("C", "%10|%1", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"), "j|a"},
        {UserText::Format("C", "%11", "a"), "a1"},
        {UserText::Format("C", "no values"), "no values"},
        {UserText::Plain("plain %1"), "plain %1"},
        {UserText::Joined({UserText::Plain("a"), UserText::Format("C", "[%1]", -3)}), "a[-3]"},
        {UserText(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text.English(), c.english);
}

TEST(UserText, NestedTemplatesAreTranslatedInTheirOwnContext) {
    const std::map<std::pair<std::string, std::string>, std::string> german{
        {{"Outer", "Cannot read %1: %2"}, "%1 lässt sich nicht lesen: %2"},
        {{"Inner", "line %1"}, "Zeile %1"},
        {{"Outer", "line %1"}, "wrong context"},
    };
    const UserText::Translate translate = [&](const char* context, const char* source) {
        const auto found = german.find({context, source});
        return found == german.end() ? std::string(source) : found->second;
    };
    const UserText text = UserText::Format("Outer", "Cannot read %1: %2", "/a/%1.reg",
                                           UserText::Format("Inner", "line %1", 4));
    EXPECT_EQ(text.Render(translate), "/a/%1.reg lässt sich nicht lesen: Zeile 4");
    EXPECT_EQ(text.English(), "Cannot read /a/%1.reg: line 4");
    // An entry the translator lacks keeps its English.
    EXPECT_EQ(UserText::Format("Inner", "line %1 of %2", 1, 2).Render(translate), "line 1 of 2");
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(UserText().empty());
}

} // namespace
} // namespace korvala
