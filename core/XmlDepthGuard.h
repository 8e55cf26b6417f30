#pragma once
// Stopping XML documents nested too deep to handle before the parser has
// built them: the toolkit frees documents recursively, and a few hundred
// thousand open elements overflow the stack.

#include <wx/wfstream.h>

#include <cstdint>
#include <string>

// Deeper documents are refused: the toolkit frees documents and tree items
// recursively, and runs walk the elements recursively too.
constexpr int maxXmlDepth = 1000;

// Follows the nesting of elements in the raw bytes of a document, in the
// document's encoding as the parser detects it (UTF-16 LE or BE by a
// byte-order mark or by a zero in the first two bytes, else an 8-bit form
// such as UTF-8). Comments, processing instructions, CDATA sections, quoted
// attribute values and the document type with its internal subset (its own
// comments, processing instructions and quoted literals included) are
// skipped by XML's lexical rules. It is exact for every well-formed prefix
// of a document, which is all the parser accepts before it stops.
class XmlNestingScanner
{
public:
    explicit XmlNestingScanner(int maxDepth = maxXmlDepth) : maxDepth(maxDepth) {}
    // Scans the next bytes; false as soon as the nesting exceeds the limit
    // (and for every call after that).
    bool scan(const char* data, size_t size);
    int getDepth() const { return depth; }
    // Each '<' of markup not followed by '/': start and empty-element tags,
    // comments, processing instructions and declarations; at least the
    // number of elements.
    int64_t getTagCount() const { return tagCount; }
    // The name of the first reference in element text to an entity other
    // than the five predefined ones (character references aside), or empty.
    // The toolkit's parser drops such references without a word, so a
    // document that has one would lose text.
    const std::string& getEntityReference() const { return entityReference; }

    enum class Encoding { Unknown, EightBit, Utf16LE, Utf16BE };
    Encoding getEncoding() const { return encoding; }

private:
    enum class State
    {
        Text, Reference, AfterLt, StartTag, Quoted, EndTag, Bang, BangDash, Comment, CData, Pi,
        Doctype, Subset, SubsetLt, SubsetBang, SubsetBangDash, SubsetDecl
    };
    // Runs the state machine over characters in their 8-bit form (every
    // character beyond ASCII stands as 0x80).
    bool scanChars(const char* p, const char* end);
    void detectEncoding();

    State state = State::Text;
    State afterMarkup = State::Text;   // where a comment or processing instruction returns to
    int maxDepth;
    int depth = 0;
    int64_t tagCount = 0;
    bool stopped = false;
    char quote = 0;
    bool slashBefore = false;   // the previous character of a start tag was '/'
    unsigned match = 0;         // characters matched of an end marker
    std::string referenceName;  // of the entity reference being read
    std::string entityReference;

    Encoding encoding = Encoding::Unknown;
    std::string head;           // the first bytes, until the encoding is known
    bool oddByte = false;       // a UTF-16 code unit is cut after its first byte
    unsigned char firstByte = 0;
    std::string units;          // UTF-16 text in its 8-bit form
};

// A file stream for an XML document that fails like a read error as soon as
// the document nests deeper than the limit. The bytes that went too deep
// never reach the parser, so what it built stays within the limit and can be
// freed the toolkit's (recursive) way.
class XmlDepthGuardedStream : public wxFileInputStream
{
public:
    explicit XmlDepthGuardedStream(const wxString& fileName, int maxDepth = maxXmlDepth);
    ~XmlDepthGuardedStream() override;

    bool isTooDeep() const { return tooDeep; }
    const XmlNestingScanner& getScanner() const { return scanner; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override;

private:
    XmlNestingScanner scanner;
    bool tooDeep = false;
};
