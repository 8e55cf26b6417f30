#include "engine/RecordProcessor.h"

#include "core/NodeData.h"

#include <algorithm>

// ---- RecordProcessor ----

RecordProcessor::~RecordProcessor() = default;

void RecordProcessor::addColumn(NodeData* node)
{
    if (node && std::find(columns.begin(), columns.end(), node) == columns.end())
        columns.push_back(node);
}

// ---- ImportRecordProcessor ----

ImportRecordProcessor::ImportRecordProcessor(bool insertNew, bool updateExisting, bool reportErrors)
    : insertNew(insertNew), updateExisting(updateExisting), reportErrors(reportErrors)
{
}

ImportRecordProcessor::ImportRecordProcessor(const ImportRecordProcessor& other) = default;

ImportRecordProcessor::~ImportRecordProcessor() = default;

void ImportRecordProcessor::addColumn(NodeData* node)
{
    if (node && node->type == NodeKind::VirtualNone)
        return;
    RecordProcessor::addColumn(node);
}

// ---- MapIndex ----

MapIndex::MapIndex(const MapIndex& other)
{
    *this = other;
}

MapIndex& MapIndex::operator=(const MapIndex& other)
{
    if (this == &other)
        return *this;
    std::map<wxString, std::unique_ptr<MapIndex>> copy;
    for (const auto& child : other.children)
        copy.emplace(child.first, std::make_unique<MapIndex>(*child.second));
    children = std::move(copy);
    return *this;
}

MapIndex::~MapIndex() = default;

void MapIndex::addPath(std::vector<wxString>::const_iterator first,
                       std::vector<wxString>::const_iterator last)
{
    MapIndex* level = this;
    for (; first != last; ++first) {
        std::unique_ptr<MapIndex>& child = level->children[*first];
        if (!child)
            child = std::make_unique<MapIndex>();
        level = child.get();
    }
}

// ---- CompareRecordProcessor ----

CompareRecordProcessor::CompareRecordProcessor(bool identical, bool different, bool newRecords,
                                               bool notInInput)
    : statusMask(uint8_t((newRecords ? statusBit(RowStatus::New) : 0) |
                         (identical ? statusBit(RowStatus::Identical) : 0) |
                         (different ? statusBit(RowStatus::Different) : 0) |
                         (notInInput ? statusBit(RowStatus::NotInInput) : 0)))
{
}

CompareRecordProcessor::CompareRecordProcessor(const CompareRecordProcessor& other) = default;

CompareRecordProcessor::~CompareRecordProcessor() = default;

// ---- Factories ----

ProcessorFactory::~ProcessorFactory() = default;

void ProcessorFactory::discard(NodeData*)
{
}

ImportProcessorFactory::ImportProcessorFactory(const ImportRecordProcessor& prototype)
    : prototype(prototype)
{
}

std::unique_ptr<RecordProcessor> ImportProcessorFactory::create(NodeData*)
{
    return std::make_unique<ImportRecordProcessor>(prototype);
}

CompareProcessorFactory::CompareProcessorFactory(const CompareRecordProcessor& prototype,
                                                 CompareResultMap& results)
    : prototype(prototype), results(results)
{
}

std::unique_ptr<RecordProcessor> CompareProcessorFactory::create(NodeData* tableNode)
{
    std::unique_ptr<DataGridRows>& rows = results[tableNode];
    if (!rows)
        rows = std::make_unique<DataGridRows>();
    auto processor = std::make_unique<CompareRecordProcessor>(prototype);
    processor->setResults(rows.get());
    return processor;
}

void CompareProcessorFactory::discard(NodeData* tableNode)
{
    results.erase(tableNode);
}
