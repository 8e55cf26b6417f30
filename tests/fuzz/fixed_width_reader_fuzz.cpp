// The fixed-width reader. The first bytes are its settings: a flag byte
// (bit 0 heading line; bits 1-2 record length: one record per line, a byte,
// two bytes or four; bits 3-4 first-record offset: none, a byte, two bytes,
// or four bytes shifted by a fifth; bit 5 comparison mode), the character
// set, the number of column markers (0-7) and each marker as the settings
// store holds it (a byte below 0xC0 is that column, up to 0xEF a two-byte
// column follows, above that any short text, refused ones left out). The
// rest is the file, read through the input analysis's steps.
// In comparison mode the rest is taken as text and written as UTF-8 and in
// the encoding the character-set byte picks (UTF-16 or UTF-32), without an
// offset; both files must give the same records.
#include "fuzz/FuzzCharsets.h"
#include "fuzz/FuzzRecords.h"

#include "core/ProjectSettings.h"
#include "core/RecordParsers.h"

#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInit();
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const bool headingLine = flags & 1;
    const bool compare = flags & 32;
    const uint8_t charsetByte = in.byte();
    // Mostly short records; now and then one from the whole int range.
    int recordLength = 0;
    switch ((flags >> 1) & 3) {
    case 0: break;   // one record per line
    case 1: recordLength = in.byte(); break;
    case 2: recordLength = static_cast<int>(in.number(2)); break;
    default: recordLength = static_cast<int>(in.number(4)); break;
    }
    int64_t offset = 0;
    switch ((flags >> 3) & 3) {
    case 0: break;
    case 1: offset = in.byte(); break;
    case 2: offset = in.number(2); break;
    default: offset = static_cast<int64_t>(in.number(4)) << (in.byte() & 31); break;
    }
    ProjectSettings settings;
    const unsigned markerCount = in.below(8);
    for (unsigned n = 1; n <= markerCount; ++n) {
        const uint8_t kind = in.byte();
        wxString value;
        if (kind < 0xC0)
            value = wxString::Format("%u", static_cast<unsigned>(kind));
        else if (kind < 0xF0)
            value = wxString::Format("%u", static_cast<unsigned>(in.number(2)));
        else
            value = in.shortText(11);
        settings.set(wxString::Format("marker_%u", n), value);
    }
    const std::set<unsigned> markers = settings.getMarkers(ProjectSettings::BadMarkerHandler());

    if (!compare) {
        const wxString path = fuzzWriteFile("fixed", in.rest(), in.restSize());
        FlatFile reader(path, fuzzFileCharset(charsetByte), markers, offset, recordLength);
        // Fields are cut at the markers inside the record, never more.
        fuzzReadRecords(reader, headingLine, in.restSize(), nullptr, markers.size() + 1);
        return 0;
    }

    fuzzCompareEncodings(in.restText(), charsetByte, "fixed", headingLine, markers.size() + 1,
                         [&](const wxString& path, const char* charset) {
                             return std::make_unique<FlatFile>(path, charset, markers, 0, recordLength);
                         });
    return 0;
}
