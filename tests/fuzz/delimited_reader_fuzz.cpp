// The delimited reader. The first bytes are its settings: a flag byte
// (bit 0 heading line, bits 1-2 record separator: automatic, CR LF, LF or a
// text that follows; bit 3 comparison mode), the character set, the field
// delimiter and the text qualifier (each a length byte and characters, see
// FuzzInput::character), then the separator text when asked for. The rest is
// the file, read through the input analysis's steps.
// In comparison mode the rest is taken as text and written twice, as UTF-8
// and in the encoding the character-set byte picks (UTF-16 or UTF-32): the
// same characters fall at other places of the reader's blocks, and both
// files must give the same records.
#include "fuzz/FuzzCharsets.h"
#include "fuzz/FuzzRecords.h"

#include "core/RecordParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInit();
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const bool headingLine = flags & 1;
    const bool compare = flags & 8;
    const uint8_t charsetByte = in.byte();
    const wxString delimiter = in.shortText(3);
    const wxString qualifier = in.shortText(2);
    wxString separator;
    switch ((flags >> 1) & 3) {
    case 0: break;   // automatic
    case 1: separator = "\r\n"; break;
    case 2: separator = "\n"; break;
    default: separator = in.shortText(3); break;
    }

    if (!compare) {
        const wxString path = fuzzWriteFile("delimited", in.rest(), in.restSize());
        CSV reader(path, fuzzFileCharset(charsetByte), delimiter, qualifier, separator);
        fuzzReadRecords(reader, headingLine, in.restSize(), nullptr);
        return 0;
    }

    fuzzCompareEncodings(in.restText(), charsetByte, "delimited", headingLine, 0,
                         [&](const wxString& path, const char* charset) {
                             return std::make_unique<CSV>(path, charset, delimiter, qualifier, separator);
                         });
    return 0;
}
