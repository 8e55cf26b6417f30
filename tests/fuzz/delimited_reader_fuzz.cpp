// The delimited reader with its settings from the first bytes: character
// set, field delimiter, text qualifier, record separator (automatic or any
// text) and the heading line; the rest is the file. Every record goes
// through what the input analysis does with it: column names and each
// field's type estimate.
#include "fuzz/FuzzCharsets.h"
#include "fuzz/FuzzSupport.h"

#include "core/InputAnalysis.h"
#include "core/NodeData.h"
#include "core/RecordParsers.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInit();
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const bool headingLine = flags & 1;
    const wxString charset = fuzzFileCharset(in.byte());
    const wxString delimiter = in.shortText(3);
    const wxString qualifier = in.shortText(2);
    wxString separator;
    switch ((flags >> 1) & 3) {
    case 0: break;                 // automatic
    case 1: separator = "\r\n"; break;
    case 2: separator = "\n"; break;
    default: separator = in.shortText(3); break;
    }
    const wxString path = fuzzWriteFile("delimited", in.rest(), in.restSize());

    CSV reader(path, charset, delimiter, qualifier, separator);
    reader.setWarningHandler([](const wxString&) {});
    std::vector<wxString> fields;
    ColumnNamer namer;
    std::vector<std::unique_ptr<NodeData>> columns;
    size_t records = 0;
    while (reader.getRecord(fields)) {
        ++records;
        // A reader that never ends is a hang; a file yields at most one
        // record per character plus the last one.
        FUZZ_CHECK(records <= in.restSize() + 1, "more records than characters");
        if (records == 1)
            for (size_t i = 0; i < fields.size(); ++i)
                namer.headingName(fields[i], static_cast<int>(i + 1), headingLine);
        while (columns.size() < fields.size()) {
            namer.addedName(static_cast<int>(columns.size() + 1));
            columns.push_back(std::make_unique<NodeData>("c", false, false, "", "", "", ""));
        }
        for (size_t i = 0; i < fields.size(); ++i)
            columns[i]->addSample(fields[i]);
        FUZZ_CHECK(reader.getPosition() >= 0 && reader.getPosition() <= reader.getFileSize(),
                   wxString::Format("position %lld of %lld", static_cast<long long>(reader.getPosition()),
                                    static_cast<long long>(reader.getFileSize())));
    }
    for (const auto& column : columns)
        column->getTypeText(true);
    return 0;
}
