// Statement building and record processing of the import processor.
#include "engine/RecordProcessor.h"

#include <stdexcept>

void ImportRecordProcessor::prepare(const wxString&)
{
    throw std::logic_error("ImportRecordProcessor::prepare is not part of this build yet");
}

bool ImportRecordProcessor::processRecord(RecordValues&)
{
    throw std::logic_error("ImportRecordProcessor::processRecord is not part of this build yet");
}
