/*
 * Implements the nesting scanner and the file stream that applies it.
 * XmlDepthGuardedStream::OnSysRead passes every block it reads to its XmlNestingScanner before the
 * parser gets it, and withholds the block once the scanner reports too deep a nesting. The scanner
 * keeps its encoding, lexical state, depth and partial code unit between calls, so markup cut
 * across two reads carries on in the next. Until two bytes have arrived it only buffers them.
 * After that it either runs the state machine on the bytes directly or first folds each UTF-16
 * code unit into one byte.
 */
#include "core/XmlDepthGuard.h"

#include <algorithm>
#include <iterator>
#include <cstring>

bool XmlNestingScanner::scan(const char* data, size_t size)
{
    if (stopped)
        return false;
    if (size == 0)
        return true;
    // Example: a first call with one byte stores it and returns true. A second call with 100 bytes
    // makes head 101 bytes, fixes the encoding and empties head by the swap. It then recurses
    // once, and that call cannot return here, because the encoding is known.
    if (encoding == Encoding::Unknown) {
        head.append(data, size);
        if (head.size() < 2)
            return true;
        detectEncoding();
        std::string first;
        first.swap(head);
        return scan(first.data(), first.size());
    }
    if (encoding == Encoding::EightBit) {
        stopped = !scanChars(data, data + size);
        return !stopped;
    }

    // UTF-16: only ASCII code units can be markup; surrogates and the rest
    // stand as one non-ASCII character each.
    units.clear();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* const end = p + size;
    // oddByte carries half a code unit across calls. A 5-byte block yields two units and keeps its
    // fifth byte in firstByte for the next call.
    for (; p < end; ++p) {
        if (!oddByte) {
            firstByte = *p;
            oddByte = true;
            continue;
        }
        oddByte = false;
        // Example: bytes 0x3C 0x00 in little-endian order give unit 0x003C, the character '<'.
        const unsigned unit = encoding == Encoding::Utf16LE ? firstByte | (unsigned(*p) << 8)
                                                           : (unsigned(firstByte) << 8) | *p;
        // Folding every larger unit to 0x80 means it can never equal a markup character the state
        // machine tests for.
        units += unit < 0x80 ? char(unit) : char(0x80);
    }
    stopped = !scanChars(units.data(), units.data() + units.size());
    return !stopped;
}

void XmlNestingScanner::detectEncoding()
{
    // The parser's own rule: a byte-order mark, else a zero byte where a
    // document's first ASCII character would have its other half.
    const unsigned char b0 = static_cast<unsigned char>(head[0]);
    const unsigned char b1 = static_cast<unsigned char>(head[1]);
    // Byte 0 is tested before byte 1. So "<" in big-endian (00 3C) is UTF-16BE, and in
    // little-endian (3C 00) it is UTF-16LE.
    if ((b0 == 0xFE && b1 == 0xFF) || b0 == 0)
        encoding = Encoding::Utf16BE;
    else if ((b0 == 0xFF && b1 == 0xFE) || b1 == 0)
        encoding = Encoding::Utf16LE;
    else
        encoding = Encoding::EightBit;
}

// Returns false only when an opening tag takes the depth past maxDepth. Every other input just
// moves the state.
bool XmlNestingScanner::scanChars(const char* p, const char* const end)
{
    while (p < end) {
        // Text is skipped in bulk with memchr. '&' is searched only before the next '<', and only
        // until one unknown reference has been recorded, so the first one found is kept.
        if (state == State::Text) {
            const void* lt = std::memchr(p, '<', static_cast<size_t>(end - p));
            const char* textEnd = lt ? static_cast<const char*>(lt) : end;
            if (entityReference.empty()) {
                if (const void* amp = std::memchr(p, '&', static_cast<size_t>(textEnd - p))) {
                    p = static_cast<const char*>(amp) + 1;
                    state = State::Reference;
                    referenceName.clear();
                    continue;
                }
            }
            if (!lt)
                return true;
            p = textEnd + 1;
            state = State::AfterLt;
            continue;
        }
        const char c = *p++;
        switch (state) {
        case State::Text:
            break;
        // The name is collected up to 64 characters; at ';' it is known when it starts with '#' or
        // is one of the five predefined names. An empty name, as in "&;", is recorded as "?".
        case State::Reference:
            if (c == ';') {
                static const char* const predefined[] = {"amp", "lt", "gt", "quot", "apos"};
                const bool known = (!referenceName.empty() && referenceName[0] == '#') ||
                    std::any_of(std::begin(predefined), std::end(predefined),
                                [this](const char* name) { return referenceName == name; });
                if (!known)
                    entityReference = referenceName.empty() ? std::string("?") : referenceName;
                state = State::Text;
            } else if (c == '<' || c == '&' || static_cast<unsigned char>(c) <= ' ') {
                state = State::Text;   // no reference: the parser rejects the document
                // The terminating character is read again in Text, so a '<' here still opens
                // markup.
                --p;
            } else if (referenceName.size() < 64) {
                // A byte read as a negative char is stored as '?'.
                referenceName += c < 0 ? '?' : c;
            }
            break;
        case State::AfterLt:
            // An end tag is not counted in tagCount; every other markup start is.
            if (c == '/') {
                state = State::EndTag;
                break;
            }
            ++tagCount;
            if (c == '?') {
                state = State::Pi;
                afterMarkup = State::Text;
                match = 0;
            } else if (c == '!') {
                state = State::Bang;
            } else {
                // Example: with maxDepth 1000, the 1001st open element fails here before its tag
                // is scanned further.
                if (++depth > maxDepth)
                    return false;
                state = c == '>' ? State::Text : State::StartTag;
                slashBefore = false;
            }
            break;
        case State::StartTag:
            if (c == '"' || c == '\'') {
                quote = c;
                state = State::Quoted;
                slashBefore = false;
            } else if (c == '>') {
                if (slashBefore)
                    --depth;   // empty-element tag
                state = State::Text;
            } else {
                // Only the character just before '>' matters, so "<a/>" closes itself but "<a/ b>"
                // stays open. A quoted value resets the flag, because its '/' is not markup.
                slashBefore = c == '/';
            }
            break;
        case State::Quoted:
            if (c == quote)
                state = State::StartTag;
            break;
        case State::EndTag:
            if (c == '>') {
                --depth;
                state = State::Text;
            }
            break;
        // '-' may start a comment and '[' a CDATA section; anything else is read again as part of
        // a declaration.
        case State::Bang:
            if (c == '-') {
                state = State::BangDash;
            } else if (c == '[') {
                state = State::CData;
                match = 0;
            } else {
                state = State::Doctype;
                quote = 0;
                --p;   // the character may be the declaration's closing '>'
            }
            break;
        case State::BangDash:
            if (c == '-') {
                state = State::Comment;
                afterMarkup = State::Text;
                match = 0;
            } else {
                state = State::Doctype;
                quote = 0;
                --p;
            }
            break;
        case State::Comment:
        case State::CData: {
            // Both end with two closing characters and ">": "-->" and "]]>".
            const bool comment = state == State::Comment;
            // match is capped at 2, so extra closers such as "--->" still end the section on '>'.
            if (c == (comment ? '-' : ']'))
                match = std::min(match + 1, 2u);
            else if (c == '>' && match == 2)
                state = comment ? afterMarkup : State::Text;
            else
                match = 0;
            break;
        }
        // A processing instruction returns through afterMarkup, to Text or to the internal subset,
        // depending on where it began.
        case State::Pi:
            if (c == '?')
                match = 1;
            else if (c == '>' && match == 1)
                state = afterMarkup;
            else
                match = 0;
            break;
        case State::Doctype:
            // Name and external identifier; its literals may hold '[' and '>'.
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                // '[' opens the internal subset only outside quoted literals; the literal check
                // comes first.
                state = State::Subset;
            } else if (c == '>') {
                state = State::Text;
            }
            break;
        case State::Subset:
            // Between the declarations of the internal subset: white space
            // and parameter-entity references; ']' closes it.
            if (c == ']') {
                state = State::Doctype;
                quote = 0;
            } else if (c == '<') {
                state = State::SubsetLt;
            }
            break;
        // A processing instruction or comment inside the subset comes back to Subset, not to Text.
        case State::SubsetLt:
            if (c == '?') {
                state = State::Pi;
                afterMarkup = State::Subset;
                match = 0;
            } else if (c == '!') {
                state = State::SubsetBang;
            } else {
                state = State::SubsetDecl;
                quote = 0;
                --p;
            }
            break;
        case State::SubsetBang:
            if (c == '-') {
                state = State::SubsetBangDash;
            } else {
                state = State::SubsetDecl;
                quote = 0;
                --p;
            }
            break;
        case State::SubsetBangDash:
            if (c == '-') {
                state = State::Comment;
                afterMarkup = State::Subset;
                match = 0;
            } else {
                state = State::SubsetDecl;
                quote = 0;
                --p;
            }
            break;
        // '>' ends a declaration only outside its literals. So an entity value holding '>' does
        // not return early to Subset.
        case State::SubsetDecl:
            // An element, attribute-list, entity or notation declaration;
            // its quoted literals may hold anything but their own quote.
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                state = State::Subset;
            }
            break;
        }
    }
    return true;
}

XmlDepthGuardedStream::XmlDepthGuardedStream(const wxString& fileName, int maxDepth)
    : wxFileInputStream(fileName), scanner(maxDepth)
{
}

XmlDepthGuardedStream::~XmlDepthGuardedStream() = default;

size_t XmlDepthGuardedStream::OnSysRead(void* buffer, size_t size)
{
    // Once the limit is hit, every later read fails without touching the file.
    if (tooDeep) {
        m_lasterror = wxSTREAM_READ_ERROR;
        return 0;
    }
    const size_t n = wxFileInputStream::OnSysRead(buffer, size);
    // The whole block that went too deep is withheld by returning 0. None of its bytes reach the
    // parser, even those before the offending tag.
    if (!scanner.scan(static_cast<const char*>(buffer), n)) {
        m_lasterror = wxSTREAM_READ_ERROR;
        tooDeep = true;
        return 0;
    }
    return n;
}
