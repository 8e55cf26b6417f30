/*
 * Sets up the shared fuzz environment once per process: a private temporary folder that HOME
 * points to and that is removed at exit, the toolkit started and kept alive, assertions turned
 * into aborts and logging silenced. FuzzInput's readers take settings and characters from the
 * front of the input, each call moving the read pointer past the bytes it used. Past the end they
 * yield zeros. fuzzLenientText turns bytes into text, decoding strict UTF-8 and taking every other
 * byte as Latin-1, and fuzzEncode turns text back into UTF-8, UTF-16 or UTF-32LE bytes. fuzzInit
 * must run before fuzzWriteFile or fuzzFolder, which build their paths from the folder it fills.
 */
#include "fuzz/FuzzSupport.h"

#include "support/sanitizer_defaults.h"

#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string folder;   // the private temporary folder, with a trailing slash

// Prints where the assertion fired and then aborts, so the fuzzer records the input as a failure
// instead of the run going on.
void abortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg)
{
    fprintf(stderr, "toolkit assertion at %s:%d in %s: %s %s\n", static_cast<const char*>(file.utf8_str()),
            line, static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
            static_cast<const char*>(msg.utf8_str()));
    abort();
}

// Log messages go nowhere: a harness looks at results, not at the log.
class QuietLog : public wxLog
{
protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString&) override {}
};

void removeFolder()
{
    // The folder is empty until fuzzInit has made it. The recursive removal also takes the input
    // files and the per-user files written under HOME.
    if (!folder.empty())
        wxFileName::Rmdir(wxString::FromUTF8(folder), wxPATH_RMDIR_RECURSIVE);
}

// Decodes one strict UTF-8 sequence at p. It gives false for a stray continuation byte, a C0, C1
// or F5-and-above lead, a truncated or broken sequence, an overlong form, a surrogate, or a value
// above U+10FFFF.
bool decodeUtf8(const uint8_t* p, const uint8_t* end, wxChar& c, size_t& used)
{
    const uint8_t b = *p;
    size_t n;
    uint32_t value;
    if (b < 0x80)
        return c = b, used = 1, true;
    if (b >= 0xC2 && b <= 0xDF)
        n = 2, value = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3, value = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4, value = b & 0x07;
    else
        return false;
    if (static_cast<size_t>(end - p) < n)
        return false;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // Holds the smallest value that needs n bytes. For example, E0 80 80 decodes to 0, which is
    // below 0x800, so it is refused as overlong.
    static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < least[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    c = static_cast<wxChar>(value);
    used = n;
    return true;
}

} // namespace

void fuzzInit()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Memory-backed when there is such a folder: every input is written.
    const char* tmp = std::getenv("TMPDIR");
    // Uses TMPDIR when it is set and not empty, otherwise /dev/shm if it is writable, otherwise
    // /tmp.
    std::string base = tmp && *tmp ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/qv-fuzz-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then names the folder it made.
    if (!mkdtemp(pattern.data())) {
        perror("qv fuzz: cannot make a temporary folder");
        abort();
    }
    folder = pattern + "/";
    // The per-user folder (the last project copy) goes there too.
    setenv("HOME", pattern.c_str(), 1);
    atexit(removeFolder);

    // Kept to the end of the process: the per-user settings object and the
    // like are static and are freed after anything a static initializer
    // would undo, so the toolkit must still be there then.
    const wxInitializer* init = new wxInitializer;
    if (!init->IsOk()) {
        fprintf(stderr, "qv fuzz: cannot initialise the toolkit\n");
        abort();
    }
    wxSetAssertHandler(abortOnAssert);
    // SetActiveTarget returns the previous target, which is deleted here.
    delete wxLog::SetActiveTarget(new QuietLog);
}

wxString fuzzFolder()
{
    return wxString::FromUTF8(folder);
}

wxString fuzzWriteFile(const char* tag, const uint8_t* data, size_t size)
{
    const std::string path = folder + "input-" + tag;
    FILE* f = fopen(path.c_str(), "wb");
    // The write is skipped for empty input, which leaves a zero-byte file. fclose is checked
    // because buffered write errors can show up only there.
    if (!f || (size && fwrite(data, 1, size, f) != size) || fclose(f) != 0) {
        perror("qv fuzz: cannot write the input file");
        abort();
    }
    return wxString::FromUTF8(path);
}

void fuzzFail(const char* what, const wxString& detail)
{
    fprintf(stderr, "qv fuzz: expectation failed: %s\n%s\n", what, static_cast<const char*>(detail.utf8_str()));
    abort();
}

uint32_t FuzzInput::number(unsigned bytes)
{
    uint32_t value = 0;
    // Builds the value little-endian from at most four bytes. With bytes = 2, the bytes 0x34 0x12
    // give 0x1234.
    for (unsigned i = 0; i < bytes && i < 4; ++i)
        value |= static_cast<uint32_t>(byte()) << (8 * i);
    return value;
}

wxChar FuzzInput::character()
{
    static const wxChar special[15] = {0,      '\t',   '\r',   '\n',   '"',    '\'',   ',',   ';',
                                       0xFEFF, 0x00A0, 0x2028, 0x20AC, 0x0416, 0x1F600, 0xFFFD};
    const uint8_t b = byte();
    // Byte 0xF3 picks special[3], a line feed.
    if (b < 0xF0)
        return b;
    if (b < 0xFF)
        return special[b - 0xF0];
    const wxChar c = static_cast<wxChar>(number(2));
    // Surrogate halves become U+FFFD, so no lone surrogate ever reaches the text.
    return c >= 0xD800 && c <= 0xDFFF ? wxChar(0xFFFD) : c;
}

wxString FuzzInput::shortText(unsigned maxLength)
{
    // With maxLength 3, a length byte of 9 gives 9 % 4 = 1 character.
    const unsigned length = below(maxLength + 1);
    wxString text;
    for (unsigned i = 0; i < length; ++i)
        text += character();
    return text;
}

wxString FuzzInput::restText() const
{
    return fuzzLenientText(p, restSize());
}

wxString FuzzInput::textUntilNul()
{
    const uint8_t* q = p;
    while (q < end && *q)
        ++q;
    wxString text = fuzzLenientText(p, static_cast<size_t>(q - p));
    // A NUL that is found is consumed. Without one, p stays at end.
    p = q < end ? q + 1 : q;
    return text;
}

wxString fuzzLenientText(const uint8_t* data, size_t size)
{
    wxString text;
    // Each step uses at least one byte, so the text never has more than size characters.
    text.reserve(size);
    const uint8_t* p = data;
    const uint8_t* const end = data + size;
    while (p < end) {
        wxChar c;
        size_t used;
        if (!decodeUtf8(p, end, c, used)) {
            // Where no valid sequence starts here, the byte stands for itself as Latin-1.
            c = *p;
            used = 1;
        }
        text += c;
        p += used;
    }
    return text;
}

std::string fuzzEncode(const wxString& text, FuzzEncoding encoding)
{
    std::string bytes;
    auto unit16 = [&](uint32_t u) {
        if (encoding == FuzzEncoding::Utf16LE)
            bytes += static_cast<char>(u & 0xFF), bytes += static_cast<char>(u >> 8);
        else
            bytes += static_cast<char>(u >> 8), bytes += static_cast<char>(u & 0xFF);
    };
    for (wxUniChar ch : text) {
        const uint32_t c = ch.GetValue();
        switch (encoding) {
        case FuzzEncoding::Utf8:
            if (c < 0x80) {
                bytes += static_cast<char>(c);
            } else if (c < 0x800) {
                bytes += static_cast<char>(0xC0 | (c >> 6));
                bytes += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                // U+20AC becomes E2 82 AC.
                bytes += static_cast<char>(0xE0 | (c >> 12));
                bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                bytes += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                bytes += static_cast<char>(0xF0 | (c >> 18));
                bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                bytes += static_cast<char>(0x80 | (c & 0x3F));
            }
            break;
        case FuzzEncoding::Utf16LE:
        case FuzzEncoding::Utf16BE:
            if (c < 0x10000) {
                unit16(c);
            } else {
                // U+1F600 gives 0xF600, which splits into the pair D83D DE00.
                unit16(0xD800 + ((c - 0x10000) >> 10));
                unit16(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
            break;
        case FuzzEncoding::Utf32LE:
            for (int i = 0; i < 4; ++i)
                bytes += static_cast<char>((c >> (8 * i)) & 0xFF);
            break;
        }
    }
    return bytes;
}

const char* fuzzEncodingName(FuzzEncoding encoding)
{
    switch (encoding) {
    case FuzzEncoding::Utf8: return "UTF-8";
    case FuzzEncoding::Utf16LE: return "UTF-16LE";
    case FuzzEncoding::Utf16BE: return "UTF-16BE";
    case FuzzEncoding::Utf32LE: return "UTF-32LE";
    }
    // Reached only for a value outside the enumeration.
    return "UTF-8";
}
