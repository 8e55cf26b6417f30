#include "core/Charset.h"

#include <gtest/gtest.h>

TEST(CharsetConverter, DefaultsToUtf8NotTheLocale)
{
    CharsetConverter conv;
    EXPECT_EQ(conv.getCharset(), "");
    // Under the C locale the locale converter would lose every non-ASCII text.
    std::string bytes = wxToStd(wxString(L"\u00e9\u20ac"), conv);
    EXPECT_EQ(bytes, "\xc3\xa9\xe2\x82\xac");
}

TEST(CharsetConverter, Win1252RoundTrip)
{
    CharsetConverter conv;
    conv.setCharset("WIN1252");
    wxString text(L"Gr\u00fc\u00dfe \u20ac5");
    std::string bytes;
    ASSERT_TRUE(wxToStdChecked(text, bytes, conv));
    EXPECT_EQ(bytes, "Gr\xfc\xdf" "e \x80" "5");
    EXPECT_EQ(stdToWx(bytes, conv), text);
}

TEST(CharsetConverter, UnconvertibleTextFailsWhole)
{
    CharsetConverter conv;
    conv.setCharset("WIN1252");
    wxString text(L"abc \u0416 def"); // Cyrillic has no place in CP1252
    std::string bytes = "left over";
    EXPECT_FALSE(wxToStdChecked(text, bytes, conv));
    EXPECT_EQ(bytes, "") << "a failed conversion must not leave a partial value";
    EXPECT_EQ(wxToStd(text, conv), "") << "the display form yields empty, not partial text";
}

TEST(CharsetConverter, LookAlikeMappingsFailInsteadOfChangingTheText)
{
    // A set that writes a character it lacks as another one it has would
    // store a different value than the file held.
    const struct { const char* firebird; const wchar_t* text; const char* why; } cases[] = {
        { "EUCJ_0208", L"\u00a5100", "the yen sign becomes the backslash byte" },
        { "EUCJ_0208", L"a\u203eb", "the overline becomes the tilde byte" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.firebird) + ": " + c.why);
        CharsetConverter conv;
        conv.setCharset(c.firebird);
        std::string bytes = "left over";
        EXPECT_FALSE(wxToStdChecked(wxString(c.text), bytes, conv));
        EXPECT_EQ(bytes, "");
    }
    // What the set does hold still converts.
    CharsetConverter conv;
    conv.setCharset("EUCJ_0208");
    std::string bytes;
    EXPECT_TRUE(wxToStdChecked(wxString(L"\\ \u3042~"), bytes, conv));
    EXPECT_EQ(bytes, "\\ \xa4\xa2~");
}

TEST(CharsetConverter, SameNameKeepsConverterOtherSpellingRebuilds)
{
    CharsetConverter conv;
    conv.setCharset("WIN1252");
    const wxMBConv* first = conv.getConverter();
    conv.setCharset("WIN1252");
    EXPECT_EQ(conv.getConverter(), first);
    conv.setCharset("win1252");
    EXPECT_EQ(conv.getCharset(), "win1252");
    EXPECT_EQ(wxToStd(wxString(L"\u00e9"), conv), "\xe9") << "lower-case name still maps to CP1252";
}

TEST(CharsetConverter, NoneUsesUtf8SetsWithoutATableConvertNothing)
{
    // NONE stores the bytes as they come, so the text goes as UTF-8.
    for (const char* name : { "NONE", "none", "" }) {
        CharsetConverter conv;
        conv.setCharset("WIN1252");
        conv.setCharset(name);
        EXPECT_TRUE(conv.isExact()) << name;
        EXPECT_EQ(conv.getConverter(), &strictUtf8Converter()) << name;
        EXPECT_EQ(wxToStd(wxString(L"\u00e9"), conv), "\xc3\xa9") << name;
    }
    // A set without a table must not get UTF-8 bytes under its name: the
    // server would store every non-ASCII character as another one.
    for (const char* name : { "NO_SUCH_SET", "GB18030", "OCTETS" }) {
        CharsetConverter conv;
        conv.setCharset(name);
        EXPECT_FALSE(conv.isExact()) << name;
        EXPECT_FALSE(charsetIsServed(name)) << name;
        std::string out = "left over";
        EXPECT_FALSE(wxToStdChecked(wxString("plain"), out, conv)) << name;
        EXPECT_EQ(out, "") << name;
        EXPECT_EQ(stdToWx(std::string("plain"), conv), wxString()) << name;
        EXPECT_TRUE(unservedCharsetText(name).Contains(name)) << name;
        EXPECT_TRUE(unservedCharsetText(name).Contains("UTF8")) << name;
    }
}

TEST(CharsetConverter, NoneConnectionAndDefaultAreStrictUtf8)
{
    // A lone surrogate must not be written as bytes, nor bytes that are no
    // UTF-8 read as characters, whichever way UTF-8 is reached.
    CharsetConverter none;
    none.setCharset("NONE");
    CharsetConverter unset;
    const struct
    {
        const char* way;
        const wxMBConv* conv;
    } ways[] = {
        {"NONE connection", none.getConverter()},
        {"no character set yet", unset.getConverter()},
        {"default (no converter given)", nullptr},
    };
    wxString surrogate = "ab";
    surrogate += wxUniChar(0xD800);
    for (const auto& w : ways) {
        std::string out = "left over";
        EXPECT_FALSE(wxToStdChecked(surrogate, out, w.conv)) << w.way;
        EXPECT_EQ(out, "") << w.way;
        for (const char* bad : {"\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80"})
            EXPECT_EQ(stdToWx(std::string("a") + bad, w.conv), wxString()) << w.way;
        EXPECT_EQ(stdToWx(std::string("\xf0\x9f\x98\x80"), w.conv), wxString(wxUniChar(0x1F600))) << w.way;
    }
}

TEST(CharsetConverter, MappedFirebirdNamesBuildWorkingConverters)
{
    // Each set must decode its own bytes, not fall back to UTF-8 or Latin-1.
    const struct { const char* firebird; std::string bytes; const wchar_t* text; } cases[] = {
        { "WIN1251", "\xc6", L"\u0416" },
        { "ISO8859_2", "\xb1", L"\u0105" },
        { "DOS437", "\x82", L"\u00e9" },
        { "KOI8R", "\xf6", L"\u0416" },
        { "UTF8", "\xd0\x96", L"\u0416" },
        { "SJIS_0208", "\x82\xa0", L"\u3042" },
        { "EUCJ_0208", "\xa4\xa2", L"\u3042" },
    };
    for (const auto& c : cases) {
        CharsetConverter conv;
        conv.setCharset(c.firebird);
        EXPECT_NE(conv.getConverter(), &strictUtf8Converter()) << c.firebird;
        EXPECT_EQ(stdToWx(c.bytes, conv), wxString(c.text)) << c.firebird;
        EXPECT_EQ(wxToStd(wxString(c.text), conv), c.bytes) << c.firebird;
    }
}

TEST(Conversions, EmptyAndInvalidInput)
{
    std::string out = "x";
    EXPECT_TRUE(wxToStdChecked(wxString(), out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(wxToStd(wxString()), "");
    EXPECT_EQ(stdToWx(std::string()), wxString());
    EXPECT_EQ(stdToWx(std::string("ab\xff" "cd")), wxString()) << "invalid UTF-8 decodes to empty";
    EXPECT_EQ(stdToWx(std::string("plain")), wxString("plain"));
}

TEST(Conversions, EmbeddedZeroBytesSurvive)
{
    wxString text(L"a");
    text += wxUniChar(0);
    text += L"b";
    std::string bytes = wxToStd(text);
    EXPECT_EQ(bytes, std::string("a\0b", 3));
    EXPECT_EQ(stdToWx(bytes), text);
}

TEST(CharsetConverter, Utf8ConnectionRefusesWhatUtf8CannotCarry)
{
    CharsetConverter conv;
    conv.setCharset("UTF8");
    // Wide texts with no UTF-8 form: a lone surrogate would be written as
    // bytes the server rejects or stores as garbage; beyond U+10FFFF is no
    // character at all.
    for (wchar_t bad : { wchar_t(0xD800), wchar_t(0xDFFF), wchar_t(0x110000) }) {
        wxString text = "ab";
        text += wxUniChar(bad);
        std::string out = "left over";
        EXPECT_FALSE(wxToStdChecked(text, out, conv)) << std::hex << unsigned(bad);
        EXPECT_EQ(out, "") << std::hex << unsigned(bad);
    }
    // Byte sequences that are no UTF-8: stray, truncated, overlong,
    // encoded surrogates, beyond U+10FFFF, five-byte forms.
    for (const char* bad : { "ab\xff", "\x80", "\xc3", "\xe2\x82", "\xc0\x80", "\xe0\x80\x80",
                             "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80", "a\xc3(" })
        EXPECT_EQ(stdToWx(std::string(bad), conv), wxString()) << bad;
    // The edges that are characters pass both ways.
    const struct { std::string bytes; wchar_t wide; } good[] = {
        { "\x7f", 0x7F }, { "\xc2\x80", 0x80 }, { "\xdf\xbf", 0x7FF }, { "\xe0\xa0\x80", 0x800 },
        { "\xed\x9f\xbf", 0xD7FF }, { "\xee\x80\x80", 0xE000 }, { "\xef\xbf\xbf", 0xFFFF },
        { "\xf0\x90\x80\x80", 0x10000 }, { "\xf4\x8f\xbf\xbf", 0x10FFFF },
    };
    for (const auto& g : good) {
        wxString text = "x";
        text += wxUniChar(g.wide);
        EXPECT_EQ(stdToWx("x" + g.bytes, conv), text) << std::hex << unsigned(g.wide);
        EXPECT_EQ(wxToStd(text, conv), "x" + g.bytes) << std::hex << unsigned(g.wide);
    }
    wxString mixed(L"a\u00e9\u0416\u20ac");
    mixed += wxUniChar(0x1F600);
    mixed += wxUniChar(0);
    mixed += "z";
    EXPECT_EQ(stdToWx(wxToStd(mixed, conv), conv), mixed) << "round trip with an embedded zero";
}

// Firebird accepts other names for its sets; they name that set. A name
// that is no set's is refused as unknown, not as a set that cannot be
// converted exactly.
TEST(CharsetConverter, FirebirdsAliasesNameTheirSetAndUnknownNamesSaySo)
{
    struct Case
    {
        const char* name;
        bool served;
        const wchar_t* text;       // written through a converter of that name
        const char* bytes;         // as the set's own converter writes it
        const char* refusalWords;  // in the box text when not served
        const char* why;
    };
    const Case cases[] = {
        {"UTF-8", true, L"\u00e9", "\xc3\xa9", nullptr, "UTF8's alias"},
        {"latin1", true, L"\u00e9", "\xe9", nullptr, "ISO8859_1's alias, any case"},
        {" WIN_1252 ", true, L"\u20ac", "\x80", nullptr, "WIN1252's alias, blanks around"},
        {"SJIS", true, L"\u00a5", "\\", nullptr, "SJIS_0208's alias"},
        {"UTF_FSS", true, L"\u00e9", "\xc3\xa9", nullptr, "UNICODE_FSS's alias"},
        {"BINARY", false, L"a", nullptr, "cannot convert text to it exactly", "OCTETS' alias: a set not served"},
        {"GB18030", false, L"a", nullptr, "cannot convert text to it exactly", "a set without a table"},
        {"LATIN-1", false, L"a", nullptr, "not the name of a character set this program knows",
         "no name Firebird has"},
        {"UTF16", false, L"a", nullptr, "not the name of a character set this program knows", "no Firebird set"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(charsetIsServed(c.name), c.served) << c.why;
        CharsetConverter conv;
        conv.setCharset(c.name);
        EXPECT_EQ(conv.isExact(), c.served) << c.why;
        EXPECT_EQ(conv.getCharset(), c.name) << "the name stays as given: " << c.why;
        std::string bytes;
        if (c.served) {
            EXPECT_TRUE(wxToStdChecked(wxString(c.text), bytes, conv)) << c.why;
            EXPECT_EQ(bytes, c.bytes) << c.why;
        } else {
            EXPECT_FALSE(wxToStdChecked(wxString(c.text), bytes, conv)) << c.why;
            EXPECT_TRUE(unservedCharsetText(c.name).Contains(c.refusalWords)) << c.why << ": "
                                                                              << unservedCharsetText(c.name);
        }
    }
}

// The connection character set goes to the server, the converter and the
// saved settings in one form: the server refuses a name with blanks around
// it, though the program's own name rule ignores them.
TEST(CharsetConverter, ConnectionCharsetNameLosesOnlyTheBlanksAround)
{
    struct Case
    {
        const char* typed;
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {" latin1", "latin1", "a leading blank; the case stays the user's"},
        {" UTF8 ", "UTF8", "blanks at both ends"},
        {"UTF8 ", "UTF8", "a trailing blank, as a project file may hold it"},
        {"\tWIN1252\n", "WIN1252", "tabs and line ends count as blanks"},
        {"WIN 1252", "WIN 1252", "a blank inside is part of the name (and refused as unknown)"},
        {"ISO8859_1", "ISO8859_1", "a name without blanks is passed on unchanged"},
        {"   ", "", "only blanks: no name, as an empty field"},
        {"", "", "an empty field"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connectionCharsetName(c.typed), c.name) << c.why;
        EXPECT_EQ(charsetIdOfName(connectionCharsetName(c.typed)), charsetIdOfName(c.typed))
            << "names the set the program's rule finds: " << c.why;
    }
}

namespace {

wxString asciiOfAll()
{
    wxString all;
    for (int c = 1; c < 128; ++c)
        all += wxUniChar(c);
    return all;
}

} // namespace

// Codecs write ASCII without their converters where every ASCII character is
// its own byte: the bytes must be the converter's, in every kind of codec.
TEST(ColumnTextCodec, AsciiTextsAreTheBytesTheConverterWrites)
{
    CharsetConverter utf8, win1252, none;
    utf8.setCharset("UTF8");
    win1252.setCharset("WIN1252");
    none.setCharset("NONE");
    const struct
    {
        const char* why;
        ColumnTextCodec codec;
    } codecs[] = {
        {"default", ColumnTextCodec()},
        {"UTF8 connection, column of its set", ColumnTextCodec(4, 4, utf8)},
        {"UTF8 connection, WIN1252 column", ColumnTextCodec(4, 53, utf8)},
        {"UTF8 connection, WIN1258 column (write gaps)", ColumnTextCodec(4, 65, utf8)},
        {"WIN1252 connection, UTF8 column", ColumnTextCodec(53, 4, win1252)},
        {"WIN1252 connection, UNICODE_FSS column", ColumnTextCodec(53, 3, win1252)},
        {"NONE connection, WIN1252 column", ColumnTextCodec(53, 53, none)},
        {"NONE connection, SJIS column", ColumnTextCodec(5, 5, none)},
        {"NONE connection, UTF8 column", ColumnTextCodec(4, 4, none)},
    };
    const struct
    {
        const char* why;
        wxString text;
    } texts[] = {
        {"empty", wxString()},
        {"one letter", "a"},
        {"a usual field", "customer 12345"},
        {"every ASCII character", asciiOfAll()},
        {"longer than short buffers", wxString('x', 300)},
        {"an embedded NUL, not taken as ASCII", wxString(L"a\0b", 3)},
        {"ASCII then one character beyond it", wxString(L"abc\u00e9")},
    };
    for (const auto& c : codecs) {
        for (const auto& t : texts) {
            std::string expected;
            const bool held = wxToStdChecked(t.text, expected, c.codec.wireConverter());
            std::string bytes = "left over";
            const bool encoded = c.codec.encode(t.text, bytes);
            if (c.codec.passesAscii() && t.text.IsAscii() && t.text.find(wxUniChar(0)) == wxString::npos) {
                EXPECT_TRUE(encoded) << c.why << " / " << t.why;
            }
            if (encoded) {
                EXPECT_TRUE(held) << c.why << " / " << t.why;
                EXPECT_EQ(bytes, expected) << c.why << " / " << t.why;
            } else {
                EXPECT_EQ(bytes, "") << c.why << " / " << t.why;
            }
        }
    }
}

// Where the server converts into the column's set, the column's check is
// made without writing the text's bytes in that set: each row a character
// the wire takes and the column must take or refuse, naming itself.
TEST(ColumnTextCodec, ColumnCheckRefusesWhatTheColumnCannotHold)
{
    CharsetConverter utf8, win1252;
    utf8.setCharset("UTF8");
    win1252.setCharset("WIN1252");
    const ColumnTextCodec fssColumn(4, 3, utf8);
    const ColumnTextCodec utf8Column(53, 4, win1252);
    const ColumnTextCodec defaultCodec;
    wxString surrogate = "ab";
    surrogate += wxUniChar(0xD800);
    const struct
    {
        const char* why;
        const ColumnTextCodec& codec;
        wxString text;
        bool ok;
        unsigned character;
        const char* charset;
    } cases[] = {
        {"UNICODE_FSS holds the BMP", fssColumn, wxString(L"caf\u00e9 \uffef"), true, 0, ""},
        {"UNICODE_FSS holds nothing beyond U+FFFF", fssColumn, wxString(L"ok \U0001F600"), false, 0x1F600,
         "UNICODE_FSS"},
        {"UTF8 column behind WIN1252 takes its letters", utf8Column, wxString(L"Gr\u00fc\u00dfe \u20ac"), true, 0,
         ""},
        {"WIN1252 itself refuses Cyrillic first", utf8Column, wxString(L"\u0416"), false, 0x416, "WIN1252"},
        {"the default codec names UTF8 when it refuses", defaultCodec, surrogate, false, 0xD800, "UTF8"},
        {"the default codec writes other text", defaultCodec, wxString(L"\u00e9\U0001F600"), true, 0, ""},
    };
    for (const auto& c : cases) {
        std::string bytes = "left over";
        TextRefusal refusal;
        EXPECT_EQ(c.codec.encode(c.text, bytes, &refusal), c.ok) << c.why;
        if (c.ok) {
            std::string expected;
            ASSERT_TRUE(wxToStdChecked(c.text, expected, c.codec.wireConverter())) << c.why;
            EXPECT_EQ(bytes, expected) << c.why;
        } else {
            EXPECT_EQ(bytes, "") << c.why;
            EXPECT_EQ(unsigned(refusal.character.GetValue()), c.character) << c.why;
            EXPECT_EQ(refusal.charset, c.charset) << c.why;
        }
    }
}
