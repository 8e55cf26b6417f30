// The fixed-width reader with its settings from the first bytes: character
// set, record length (or one record per line), first-record offset, the
// column markers and the heading line; the rest is the file. Every record
// goes through column naming and the type estimate, as in the analysis.
#include "fuzz/FuzzCharsets.h"
#include "fuzz/FuzzSupport.h"

#include "core/InputAnalysis.h"
#include "core/NodeData.h"
#include "core/ProjectSettings.h"
#include "core/RecordParsers.h"

#include <memory>
#include <set>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInit();
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const bool headingLine = flags & 1;
    const wxString charset = fuzzFileCharset(in.byte());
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
    // The markers as the settings store holds them: texts that must parse.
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
            value = in.shortText(11);   // anything: refused values are left out
        settings.set(wxString::Format("marker_%u", n), value);
    }
    const std::set<unsigned> markers = settings.getMarkers(ProjectSettings::BadMarkerHandler());
    const wxString path = fuzzWriteFile("fixed", in.rest(), in.restSize());

    FlatFile reader(path, charset, markers, offset, recordLength);
    reader.setWarningHandler([](const wxString&) {});
    std::vector<wxString> fields;
    ColumnNamer namer;
    std::vector<std::unique_ptr<NodeData>> columns;
    size_t records = 0;
    while (reader.getRecord(fields)) {
        ++records;
        FUZZ_CHECK(records <= in.restSize() + 1, "more records than characters");
        // Fields are cut at the markers inside the record, never more.
        FUZZ_CHECK(fields.size() <= markers.size() + 1,
                   wxString::Format("%zu fields for %zu markers", fields.size(), markers.size()));
        if (records == 1)
            for (size_t i = 0; i < fields.size(); ++i)
                namer.headingName(fields[i], static_cast<int>(i + 1), headingLine);
        while (columns.size() < fields.size()) {
            namer.addedName(static_cast<int>(columns.size() + 1));
            columns.push_back(std::make_unique<NodeData>("c", false, false, "", "", "", ""));
        }
        for (size_t i = 0; i < fields.size(); ++i)
            columns[i]->addSample(fields[i]);
    }
    for (const auto& column : columns)
        column->getTypeText(true);
    return 0;
}
