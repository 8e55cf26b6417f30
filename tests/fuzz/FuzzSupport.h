#pragma once
// Shared by the fuzz harnesses: the toolkit started once in base mode (no
// display), the input bytes read as settings and text, and the input put in
// a file for the code that reads files by name.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Starts the toolkit (base mode), points HOME at a private temporary folder
// and turns toolkit assertions and log boxes into aborts and silence. Every
// harness calls it first; only the first call does anything.
void fuzzInit();

// Writes the bytes to a file in the private folder (the same name each time
// for the same tag) and returns its path.
wxString fuzzWriteFile(const char* tag, const uint8_t* data, size_t size);

// The private folder, with a trailing slash.
wxString fuzzFolder();

// Stops the run with a message: a broken expectation, not a crash the
// sanitizers would see by themselves.
[[noreturn]] void fuzzFail(const char* what, const wxString& detail = wxString());
#define FUZZ_CHECK(condition, detail)                                                   \
    do {                                                                                \
        if (!(condition))                                                               \
            fuzzFail(#condition, detail);                                               \
    } while (0)

// Reads settings and text from the front of the input; past its end every
// read yields zero or nothing, so any input is a valid one.
class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size) : p(data), end(data + size) {}

    uint8_t byte() { return p < end ? *p++ : 0; }
    bool flag() { return (byte() & 1) != 0; }
    // 0 .. n-1
    unsigned below(unsigned n) { return n ? byte() % n : 0; }
    // Up to four bytes, little-endian.
    uint32_t number(unsigned bytes);

    // One character: a byte below 0xF0 is itself (Latin-1), 0xF0 to 0xFE pick
    // a character that tends to matter (NUL, tab, CR, LF, quotes, BOM, NBSP,
    // line separator, euro sign, a letter beyond the BMP...), 0xFF takes the
    // code point from the next two bytes (surrogates become U+FFFD).
    wxChar character();
    // A length byte (mod maxLength + 1), then that many characters.
    wxString shortText(unsigned maxLength);

    // The unread bytes.
    const uint8_t* rest() const { return p; }
    size_t restSize() const { return static_cast<size_t>(end - p); }
    // The unread bytes as text: UTF-8 where they form valid sequences, every
    // other byte as its Latin-1 character. Never produces surrogates or
    // values beyond U+10FFFF, like the program's strict decoders.
    wxString restText() const;
    // Splits the unread bytes' text at the first NUL: the part before it
    // (consumed with the NUL), the rest stays.
    wxString textUntilNul();

private:
    const uint8_t* p;
    const uint8_t* end;
};

// Bytes as text under the rules of FuzzInput::restText.
wxString fuzzLenientText(const uint8_t* data, size_t size);

// The text encoded as UTF-8, UTF-16 (little- or big-endian) or UTF-32LE:
// the same characters at other byte positions, for readers that must answer
// alike whatever the encoding.
enum class FuzzEncoding { Utf8, Utf16LE, Utf16BE, Utf32LE };
std::string fuzzEncode(const wxString& text, FuzzEncoding encoding);
const char* fuzzEncodingName(FuzzEncoding encoding);
