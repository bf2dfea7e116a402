/*
 * Checks text conversion, string sharing and localised lookup. Decoding runs from a table of byte
 * sequences, with invalid input becoming replacement characters instead of an error. Lookups
 * depend on one catalogue for the whole process, so the localiser tests clear it when they finish.
 */
#include "host/core/UString.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/core/CallLog.h"
#include "host/core/ImmutableString.h"
#include "host/core/LocalizedText.h"
#include "host/core/Localizer.h"

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

// Test names carry the case's name, not its bytes, so they are the same on every build.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class AsciiToUTF16Test : public ::testing::TestWithParam<DecodeCase> {};

// A sequence cut short counts as one error, so E5 B9 before x gives one U+FFFD. Bytes that cannot
// begin or continue a valid sequence count singly, so ED A0 80 gives three.
TEST_P(AsciiToUTF16Test, DecodesUTF8AndReplacesEachInvalidSubpart) {
    const auto& c = GetParam();
    EXPECT_EQ(std::u16string(AsciiToUTF16(c.bytes.data(), c.bytes.size()).c_str()), c.text);
}

// Some literals are split because a hex escape takes in every hex digit after it: "\x80b" would be
// read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, AsciiToUTF16Test,
    ::testing::Values(
        DecodeCase{"Ascii", "12/31/24 23:59:07", u"12/31/24 23:59:07"},
        DecodeCase{"LocalisedMonth", "31 d\xC3\xA9" "c. 2024", u"31 d\u00E9c. 2024"},
        DecodeCase{"Japanese", "2024\xE5\xB9\xB4", u"2024\u5E74"},
        DecodeCase{"OutsideTheBasicPlane", "\xF0\x9F\x98\x80", u"\U0001F600"},
        DecodeCase{"StrayContinuation", "a\x80" "b", u"a\uFFFDb"},
        DecodeCase{"CutShortSequence", "\xE5\xB9" "x", u"\uFFFDx"},
        DecodeCase{"Overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        DecodeCase{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"InvalidLead", "\xFF", u"\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AsciiToUTF16Test, StopsAtTheByteCountNotAtAZeroByte) {
    const char text[] = {'a', '\0', 'b', 'c'};
    // Three bytes take in the zero and b but leave c out. The expected string needs its length
    // too, or it would end at the zero.
    EXPECT_EQ(AsciiToUTF16(text, 3), UString(u"a\0b", 3));
}

TEST(UStringTest, LoneSurrogatesBecomeReplacementCharactersInUTF8) {
    // D800 has no partner and becomes EF BF BD, while D83D DE00 is a proper pair and becomes one
    // four-byte character.
    const std::u16string text = {u'a', 0xD800, u'b', 0xD83D, 0xDE00};
    EXPECT_EQ(host::ToUTF8(text), "a\xEF\xBF\xBD" "b\xF0\x9F\x98\x80");
}

TEST(ImmutableStringTest, CopiesShareAndCompareByContent) {
    const auto before = host::AllocatorControl::Stats();
    {
        const ImmutableString dynamic("pib.zarvolink.sdkeventsuite");
        const ImmutableString copy = dynamic;
        EXPECT_EQ(copy.View().data(), dynamic.View().data());
        EXPECT_EQ(dynamic, ImmutableString::CreateStatic("pib.zarvolink.sdkeventsuite"));
        EXPECT_FALSE(dynamic == ImmutableString("other"));
        // Two handles, one block: the copy shares the text, and the temporaries compared above
        // have already gone.
        EXPECT_EQ(host::AllocatorControl::Stats().liveBlocks - before.liveBlocks, 1);
    }
    EXPECT_EQ(host::AllocatorControl::Stats().liveBlocks, before.liveBlocks);
}

TEST(LocalizerTest, CatalogueTextElseTheDefaultAfterTheEqualsSign) {
    constexpr const char* kKey = "$$$/Vorentas/Handlers/Events/ClearAll=Clear All";
    host::ClearCatalogue();
    EXPECT_EQ(Localizer::Get().GetString(kKey), u"Clear All");
    host::LoadCatalogueText("# Japanese\n$$$/Vorentas/Handlers/Events/ClearAll=\xE3\x81\x99\xE3\x81\xB9\xE3\x81\xA6\xE3\x82\xAF\xE3\x83\xAA\xE3\x82\xA2\n");
    EXPECT_EQ(Localizer::Get().GetString(kKey), u"\u3059\u3079\u3066\u30AF\u30EA\u30A2");
    // A loaded catalogue without this key still yields the default.
    EXPECT_EQ(Localizer::Get().GetString("$$$/Vorentas/Handlers/Events/Time=Time"), u"Time");
    EXPECT_THROW(host::LoadCatalogueText("no equals sign here\n", "ja.txt"), std::runtime_error);
    host::ClearCatalogue();
}

// The host's own texts read what a module's GetString reads, without the record; the localiser
// a module sees has GetString alone.
template <class L>
constexpr bool kHostTextReachable = requires(const L& localizer) { localizer.Text(""); };
// Because the expression depends on a template parameter, a Text that cannot be called gives
// false, not a compile error.
static_assert(!kHostTextReachable<Localizer>);

TEST(LocalizerTest, TheHostsOwnTextIsAModulesWithoutTheRecord) {
    host::LoadCatalogueText("$$$/Vorentas/Handlers/Events/ClearAll=Alles\n");
    // One key is in the catalogue and the other is not, so both paths are compared.
    for (const char* key : {"$$$/Vorentas/Handlers/Events/ClearAll=Clear All", "Word=default"}) {
        SCOPED_TRACE(key);
        host::CallLog::Clear();
        host::CallLog::StartRecording();
        const UString hosts = host::LocalizedText(key);
        EXPECT_TRUE(host::CallLog::Names().empty());
        const UString modules = Localizer::Get().GetString(key);
        host::CallLog::StopRecording();
        EXPECT_EQ(host::CallLog::Names(), std::vector<std::string>{"Localize"});
        host::CallLog::Clear();
        EXPECT_EQ(hosts, modules);
    }
    // Shows that the catalogue was really used, since two equal defaults would also have matched.
    EXPECT_EQ(host::LocalizedText("$$$/Vorentas/Handlers/Events/ClearAll=Clear All"), u"Alles");
    host::ClearCatalogue();
}

}  // namespace
