#pragma once
// The beginning of an input file, decoded with the chosen character set, as
// the wizard shows it under the ruler and on the delimited page. It is the
// wizard's test that the file can be opened and decoded.
#include <wx/string.h>

#include <cstdint>
#include <string>

// How much of the file a sample reads.
constexpr size_t inputSampleBytes = 40000;

enum class SampleStatus { ok, cannotOpen, cannotSeek, cannotDecode };

struct InputSample
{
    SampleStatus status = SampleStatus::ok;
    // Both texts are as shown (shownText: a NUL as its mark).
    // Cut into the records the fixed-width reader takes (the ruler's lines).
    wxString text;
    // As decoded: the delimited reader also ends a record at a lone CR.
    wxString decoded;
};

// Decodes sample bytes. In UTF-8 a character that the sample limit cut in
// two (`cutByLimit`: the read filled the sample) is dropped, not shown
// broken, and anything else invalid fails. Other character sets give up to
// seven bytes at the end, only when the limit cut the sample (none for five
// bytes or fewer): a file that itself ends in a byte the character set
// lacks cannot be read. From the file's start a byte-order mark is skipped,
// as the readers skip it, so columns count as they cut. False when nothing
// decodes.
bool decodeSample(const std::string& bytes, const wxString& charset, bool fromFileStart, bool cutByLimit,
                  wxString& text);

// Cuts text into records as the fixed-width reader does: of `length`
// characters, each ending with "\r\n", or (0) one per line, where only LF
// and CR LF end a line (and a CR at the very end). A CR inside a record
// shows as ".", and so does a LF inside a record of fixed length.
wxString cutIntoRecords(const wxString& text, unsigned length);

// Reads at most inputSampleBytes from a byte offset (64-bit) and decodes
// them. An offset at or beyond the end gives an empty sample.
InputSample loadInputSample(const wxString& path, const wxString& charset, int64_t offset,
                            unsigned recordLength);
