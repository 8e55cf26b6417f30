// Statement building and record comparison of the compare processor.
#include "engine/RecordProcessor.h"

#include <stdexcept>

void CompareRecordProcessor::prepare(const wxString&)
{
    throw std::logic_error("CompareRecordProcessor::prepare is not part of this build yet");
}

bool CompareRecordProcessor::processRecord(RecordValues&)
{
    throw std::logic_error("CompareRecordProcessor::processRecord is not part of this build yet");
}
