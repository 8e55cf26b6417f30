// The depth guard of XML documents: the nesting scanner over every encoding
// the parser detects, and the guarded stream under the real parser.
#include "core/XmlDepthGuard.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using Encoding = XmlNestingScanner::Encoding;

// The ways a document's bytes come: ASCII text turned into each form.
struct Form
{
    // Put into SCOPED_TRACE, so a failing expectation names the form it ran under.
    const char* name;
    // The encoding the scanner must report for these bytes. A UTF-16 form with a byte-order mark
    // expects the same value as its unmarked twin.
    Encoding encoding;
    // Bytes written before the text. It is empty for the forms without a mark.
    std::string bom;
    // When false, each char becomes one byte. When true, it becomes two bytes, one of them zero.
    bool utf16;
    // Read only when utf16 is set. It decides whether the zero byte comes before the char
    // (big-endian) or after it.
    bool bigEndian;
};

// Every scanner case below runs under each of these six forms, so a list of n cases gives 6n
// traced runs.
const Form forms[] = {
    {"8-bit", Encoding::EightBit, "", false, false},
    {"UTF-8 with byte-order mark", Encoding::EightBit, "\xEF\xBB\xBF", false, false},
    {"UTF-16 LE", Encoding::Utf16LE, "", true, false},
    {"UTF-16 BE", Encoding::Utf16BE, "", true, true},
    {"UTF-16 LE with byte-order mark", Encoding::Utf16LE, "\xFF\xFE", true, false},
    {"UTF-16 BE with byte-order mark", Encoding::Utf16BE, "\xFE\xFF", true, true},
};

// Pairs each char with a zero byte for UTF-16, which widens only ASCII text correctly. For
// example, "<a" in UTF-16 BE with a mark gives the mark's two bytes, then 0, '<', 0, 'a'.
std::string encode(const std::string& text, const Form& form)
{
    // The mark goes first, so the scanner meets it before any character.
    std::string bytes = form.bom;
    for (char c : text) {
        if (!form.utf16) {
            bytes += c;
        } else if (form.bigEndian) {
            bytes += '\0';
            bytes += c;
        } else {
            bytes += c;
            bytes += '\0';
        }
    }
    return bytes;
}

// Scans bytes in chunks of the given size (0: at once).
XmlNestingScanner scanned(const std::string& bytes, size_t chunk = 0, int limit = 100000)
{
    // The default limit of 100000 is far above every depth reached in these cases, so no scan here
    // is stopped by the limit.
    XmlNestingScanner scanner(limit);
    // Zero means one scan call over the whole buffer. An empty buffer then makes no call at all,
    // because the loop below never runs.
    if (chunk == 0)
        chunk = bytes.size();
    // The last call gets only what remains: 10 bytes in chunks of 3 are scanned as 3, 3, 3 and 1.
    // Chunks of 1 and 3 split UTF-16 code units and markup tokens across calls, so the scanner
    // must carry partial state between calls.
    for (size_t i = 0; i < bytes.size(); i += chunk)
        scanner.scan(bytes.data() + i, std::min(chunk, bytes.size() - i));
    return scanner;
}

// The final depth must match whether the text is scanned whole, byte by byte or in threes, under
// every form. Each case hides '<', '>', '/', quotes or brackets where they are not markup.
TEST(NestingScanner, FollowsElementsAndSkipsEverythingElse)
{
    const struct
    {
        const char* what;
        std::string text;
        // Open elements left at the end: start tags minus end tags. Self-closing tags change
        // nothing.
        int depth;
    } cases[] = {
        {"open", "<a><b>", 2},
        {"closed", "<a><b></b></a>", 0},
        {"empty element", "<a><b/><c x='1'/>", 1},
        {"slash and > in a value", "<a x='/>' y=\"a/b>\">", 1},
        {"comment with tags", "<a><!-- <b> <c> -->", 1},
        {"processing instruction", "<?xml version=\"1.0\"?><a><?p <x> ?>", 1},
        {"CDATA with tags", "<a><![CDATA[<b><c>]]>", 1},
        {"CDATA ending in a third bracket", "<a><![CDATA[x]]]><b>", 2},
        {"doctype with subset", "<!DOCTYPE a [<!ELEMENT a (#PCDATA)><!ENTITY e \"<x>\">]><a>", 1},
        {"text with >", "<a>1 > 0</a>", 0},
        // A quote or bracket inside the internal subset's comments and
        // processing instructions is no delimiter.
        {"apostrophe in a subset comment", "<!DOCTYPE r [<!-- don't -->]><a><b>", 2},
        {"quote in a subset comment", "<!DOCTYPE r [<!-- say \" -->]><a><b>", 2},
        {"brackets and > in a subset comment", "<!DOCTYPE r [<!-- ]> [ ]] -->]><a><b>", 2},
        {"quotes, ']' and '>' in a subset processing instruction", "<!DOCTYPE r [<?pi \"x' ]> ?>]><a><b>", 2},
        {"subset comment and declarations mixed",
         "<!DOCTYPE r [<!ELEMENT r ANY><!-- ' --><!ATTLIST r x CDATA '>]'><!-- \" -->]><a><b>", 2},
        {"']' and '>' in an entity value", "<!DOCTYPE r [<!ENTITY e \"]>\">]><a><b>", 2},
        {"'[' and '>' in the system identifier", "<!DOCTYPE r SYSTEM \"a[b>c\"><a><b>", 2},
        {"system identifier and subset", "<!DOCTYPE r SYSTEM 'x]' [<!ENTITY e 'y'>] ><a><b>", 2},
        {"comment and instruction after the doctype", "<!DOCTYPE r><!-- ' --><?p \" ?><a><b>", 2},
        {"markup-like text in a prolog comment", "<!-- <!DOCTYPE [ --><a><b>", 2},
    };
    for (const auto& c : cases) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(c.what) + ", " + form.name);
            const std::string bytes = encode(c.text, form);
            EXPECT_EQ(scanned(bytes).getDepth(), c.depth);
            EXPECT_EQ(scanned(bytes, 1).getDepth(), c.depth) << "byte by byte";
            EXPECT_EQ(scanned(bytes, 3).getDepth(), c.depth) << "in odd chunks";
            // The encoding is checked only for the whole scan. Detection by chunk is covered in
            // DetectsTheEncodingAsTheParserDoes.
            EXPECT_EQ(scanned(bytes).getEncoding(), form.encoding);
        }
    }
}

// Only a reference to a declared entity in element content is reported, and only the first one.
// Predefined and character references are never reported, and neither are references inside
// attributes, the subset, comments, CDATA or instructions.
TEST(NestingScanner, FindsEntityReferencesTheParserWouldDrop)
{
    const struct
    {
        const char* what;
        std::string text;
        const char* reference;   // "" when none
    } cases[] = {
        {"predefined entities", "<a>&amp;&lt;&gt;&quot;&apos;</a>", ""},
        {"character references", "<a>&#233;&#x41;</a>", ""},
        {"declared entity in text", "<!DOCTYPE a [<!ENTITY co 'Acme'>]><a>x &co; y</a>", "co"},
        {"the first of several", "<a>&amp; &one; &two;</a>", "one"},
        {"in an attribute value: the parser expands it", "<!DOCTYPE a [<!ENTITY co 'x'>]><a v='&co;'/>", ""},
        {"in the internal subset", "<!DOCTYPE a [<!ENTITY b '&c;'><!ENTITY c 'x'>]><a/>", ""},
        {"in a comment", "<a><!-- &co; --></a>", ""},
        {"in CDATA", "<a><![CDATA[&co;]]></a>", ""},
        {"in a processing instruction", "<a><?p &co; ?></a>", ""},
        {"an ampersand that starts no reference", "<a>&amp x</a>", ""},
    };
    for (const auto& c : cases) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(c.what) + ", " + form.name);
            const std::string bytes = encode(c.text, form);
            EXPECT_EQ(scanned(bytes).getEntityReference(), c.reference);
            EXPECT_EQ(scanned(bytes, 1).getEntityReference(), c.reference) << "byte by byte";
            EXPECT_EQ(scanned(bytes, 3).getEntityReference(), c.reference) << "in odd chunks";
        }
    }
}

// Counts each '<' whose next character is not '/'. For example, "<?xml", "<!--" and "<a>" give 3,
// and the trailing '<' of "<a></a><" adds nothing because no character follows it.
TEST(NestingScanner, CountsMarkupNotFollowedBySlash)
{
    const struct
    {
        const char* what;
        const char* text;
        int64_t count;
    } cases[] = {
        {"start, empty and end tags", "<a><b/></a>", 2},
        {"declaration, comment and element", "<?xml version='1.0'?><!-- c --><a>x</a>", 3},
        {"text only", "text only", 0},
        {"'<' inside a comment or CDATA is text", "<a><!-- <b> --><![CDATA[<c>]]></a>", 3},
        {"end tag cut after its '<'", "<a></a><", 1},
    };
    for (const auto& c : cases) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(c.what) + ", " + form.name);
            const std::string bytes = encode(c.text, form);
            EXPECT_EQ(scanned(bytes).getTagCount(), c.count);
            EXPECT_EQ(scanned(bytes, 1).getTagCount(), c.count) << "byte by byte";
        }
    }
    // A '<' that ends one read is counted by what the next one starts with.
    XmlNestingScanner scanner;
    scanner.scan("<a><", 4);
    scanner.scan("/a><b>", 6);
    EXPECT_EQ(scanner.getTagCount(), 2);
}

// Limit 3. <a><b><c> reaches 3, </c> drops to 2, <c/> leaves it there, and <d> is back at 3, which
// is allowed. <e> would make 4, so the scan returns false.
TEST(NestingScanner, StopsBeyondTheLimit)
{
    XmlNestingScanner scanner(3);
    EXPECT_TRUE(scanner.scan("<a><b><c>", 9));
    EXPECT_TRUE(scanner.scan("</c><c/>", 8));
    EXPECT_TRUE(scanner.scan("<d>", 3));   // back at 3
    EXPECT_FALSE(scanner.scan("<e>", 3));
    EXPECT_FALSE(scanner.scan("</e>", 4)) << "a stopped scan stays stopped";
}

TEST(NestingScanner, EndTagsInUtf16DoNotCountAsStartTags)
{
    // Byte by byte, every '<' of UTF-16 is followed by a zero byte.
    std::string flat = "<list>";
    // 600 rows with two start tags each, plus <list>, give 1201 counted tags. End tags add none,
    // so a zero byte between '<' and '/' must not make '/' look absent.
    for (int i = 0; i < 600; ++i)
        flat += "<row><v>" + std::to_string(i) + "</v></row>";
    flat += "</list>";
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        XmlNestingScanner scanner;
        const std::string bytes = encode(flat, form);
        // One call over the whole buffer, so the result depends on how UTF-16 is read, not on
        // chunk edges.
        EXPECT_TRUE(scanner.scan(bytes.data(), bytes.size()));
        EXPECT_EQ(scanner.getDepth(), 0);
        EXPECT_EQ(scanner.getTagCount(), 1201);
    }
}

// The encoding comes from a byte-order mark, or from a first pair of bytes in which one byte is
// zero. A single unmarked byte leaves it Unknown.
TEST(NestingScanner, DetectsTheEncodingAsTheParserDoes)
{
    const struct
    {
        const char* what;
        std::string bytes;
        Encoding encoding;
    } cases[] = {
        {"'<' in UTF-16 LE", std::string("<\0", 2), Encoding::Utf16LE},
        {"'<' in UTF-16 BE", std::string("\0<", 2), Encoding::Utf16BE},
        {"blank in UTF-16 LE", std::string(" \0", 2), Encoding::Utf16LE},
        {"LE mark", "\xFF\xFE", Encoding::Utf16LE},
        {"BE mark", "\xFE\xFF", Encoding::Utf16BE},
        {"UTF-8 mark", "\xEF\xBB\xBF<", Encoding::EightBit},
        {"ASCII", "<?", Encoding::EightBit},
        {"Latin-1 letter first", "\xE9<", Encoding::EightBit},
        {"one byte only", "<", Encoding::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scanned(c.bytes).getEncoding(), c.encoding) << c.what;
        EXPECT_EQ(scanned(c.bytes, 1).getEncoding(), c.encoding) << c.what << ", byte by byte";
    }
}

// Writes the bytes in binary to a uniquely named file and removes the file on destruction. If
// mkstemp fails, path stays empty and nothing is removed.
class TempFile
{
public:
    explicit TempFile(const std::string& bytes)
    {
        // mkstemp rewrites the trailing XXXXXX in place, so the template has to be a writable
        // array.
        char templ[] = "/tmp/qv-depth-XXXXXX";
        const int fd = mkstemp(templ);
        if (fd >= 0) {
            path = templ;
            close(fd);
            std::ofstream out(path, std::ios::binary);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    ~TempFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
    std::string path;
};

TEST(XmlDepthGuardedStream, RefusesDeepDocumentsBeforeTheParserBuildsThem)
{
    // Deep enough that building and freeing the document would overflow the
    // stack: with the guard blinded by the prologue it would crash here.
    std::string deep;
    // 300000 start tags that are never closed.
    for (int i = 0; i < 300000; ++i)
        deep += "<a>";
    // The root holds a run of 5000 'x', which the length check on GetNodeContent expects, then two
    // shallow children.
    const std::string flat = "<a>" + std::string(5000, 'x') + "<b/><c>y</c></a>";
    const struct
    {
        const char* what;
        std::string text;
        bool tooDeep;
    } cases[] = {
        {"deep body after a subset comment with an apostrophe", "<!DOCTYPE r [<!-- don't -->]>" + deep, true},
        {"deep body after a subset instruction with quotes",
         "<!DOCTYPE r [<?p \"x' ]> ?><!ELEMENT a ANY>]>" + deep, true},
        {"deep body after a bracket in the system identifier", "<!DOCTYPE r SYSTEM \"[\">" + deep, true},
        {"flat body after a subset comment with an apostrophe", "<!DOCTYPE a [<!-- don't -->]>" + flat, false},
        {"flat body after a subset instruction with quotes", "<!DOCTYPE a [<?p \"x' ]> ?><!ELEMENT a ANY>]>" + flat,
         false},
    };
    for (const auto& c : cases) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(c.what) + ", " + form.name);
            TempFile file(encode(c.text, form));
            // The guard reads the file through its own stream while the parser pulls from it. It
            // has to see past each tricky prologue to the body's depth.
            XmlDepthGuardedStream stream(file.path);
            ASSERT_TRUE(stream.IsOk());
            wxXmlDocument document;
            bool loaded;
            {
                // Silences wx logging for this block, so a failed load logs nothing.
                wxLogNull quiet;
                loaded = document.Load(stream, "UTF-8", 0);
            }
            EXPECT_EQ(stream.isTooDeep(), c.tooDeep);
            // A deep document must make Load fail, and a flat one must load in full.
            EXPECT_EQ(loaded, !c.tooDeep);
            if (loaded) {
                ASSERT_NE(document.GetRoot(), nullptr);
                EXPECT_EQ(document.GetRoot()->GetName(), "a");
                EXPECT_EQ(document.GetRoot()->GetNodeContent().length(), 5000u);
            }
        }
    }
}

} // namespace
