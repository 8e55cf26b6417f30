/*
 * Holds the column list the processors share, the construction of import and compare processors,
 * and the factories that give each table a copy of a prototype. It also holds the compact key set
 * used by comparisons. Each key part is prefixed by a varint of its length plus one, so a NULL
 * part and "" differ and part boundaries stay unambiguous. Each key is stored once in a byte arena
 * and found through a power-of-two slot table that is probed linearly.
 */
#include "engine/RecordProcessor.h"

#include "core/NodeData.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// ---- RecordProcessor ----

RecordProcessor::~RecordProcessor() = default;

void RecordProcessor::addColumn(NodeData* node)
{
    // Null nodes and duplicates are ignored, and insertion order is kept. The linear search runs
    // once per column added, not once per record.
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
    // Nodes of kind VirtualNone never reach the column list.
    if (node && node->type == NodeKind::VirtualNone)
        return;
    RecordProcessor::addColumn(node);
}

// ---- MapIndex ----

namespace {

// Bits of a slot that hold the arena offset (+ 1) and the hash tag.
constexpr unsigned tagBits = 24;
constexpr uint64_t tagMask = (uint64_t(1) << tagBits) - 1;
// This is the largest arena offset whose value plus one still fits in the 40 bits above the tag.
constexpr uint64_t maxOffset = (uint64_t(1) << (64 - tagBits)) - 2;

void appendVarint(std::string& out, uint64_t value)
{
    // Seven bits go in each byte, lowest first, with the high bit set on every byte but the last:
    // 300 becomes 0xAC 0x02.
    while (value >= 0x80) {
        out += char(uint8_t(value) | 0x80);
        value >>= 7;
    }
    out += char(uint8_t(value));
}

// Reads back what appendVarint wrote and leaves p on the first byte after it.
uint64_t readVarint(const char*& p)
{
    uint64_t value = 0;
    unsigned shift = 0;
    for (;;) {
        const uint8_t b = uint8_t(*p++);
        value |= uint64_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            return value;
        shift += 7;
    }
}

uint64_t hashBytes(const char* bytes, size_t length)
{
    // FNV-1a, then a final mix so that low and high bits both vary.
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < length; ++i) {
        h ^= uint8_t(bytes[i]);
        h *= 1099511628211ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

} // namespace

MapIndex::~MapIndex() = default;

void MapIndex::appendPart(std::string& key, const char* bytes, size_t length)
{
    // The prefix is the length plus one, which keeps 0 free for NULL: "" encodes as the single
    // byte 1, and NULL as 0.
    appendVarint(key, uint64_t(length) + 1);
    key.append(bytes, length);
}

void MapIndex::appendNullPart(std::string& key)
{
    appendVarint(key, 0);
}

size_t MapIndex::find(const char* key, size_t length, uint64_t hash) const
{
    // The slot count is a power of two (1024, then doubled), so the mask picks the low hash bits
    // as the start. The scan reaches an empty slot because add keeps the table at most 70 % full.
    const size_t mask = slots.size() - 1;
    // The top 24 hash bits stored in each slot reject most mismatches without reading the arena.
    const uint64_t tag = hash >> (64 - tagBits);
    for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
        const uint64_t slot = slots[at];
        if (slot == 0)
            return at;
        if ((slot & tagMask) != tag)
            continue;
        // The stored offset is one more than the real one, so the slot of the key at offset 0 is
        // still nonzero.
        const char* p = arena.data() + ((slot >> tagBits) - 1);
        const uint64_t stored = readVarint(p);
        if (stored == length && std::memcmp(p, key, length) == 0)
            return at;
    }
}

void MapIndex::grow()
{
    std::vector<uint64_t> old;
    old.swap(slots);
    slots.assign(old.empty() ? 1024 : old.size() * 2, 0);
    const size_t mask = slots.size() - 1;
    for (uint64_t slot : old) {
        if (slot == 0)
            continue;
        const char* p = arena.data() + ((slot >> tagBits) - 1);
        const uint64_t length = readVarint(p);
        // Only the hash is recomputed from the arena; the slot itself, tag included, is moved
        // unchanged.
        size_t at = size_t(hashBytes(p, size_t(length))) & mask;
        while (slots[at] != 0)
            at = (at + 1) & mask;
        slots[at] = slot;
    }
}

void MapIndex::add(const std::string& key)
{
    // At most 70 % full, so a probe stays short.
    if ((count + 1) * 10 > slots.size() * 7)
        grow();
    // The first add grows the empty table to 1024 slots. 1024 slots take 716 keys, and the 717th
    // add doubles the table to 2048. The check comes before the duplicate test, so adding a key
    // already present can also grow the table.
    const uint64_t hash = hashBytes(key.data(), key.size());
    const size_t at = find(key.data(), key.size(), hash);
    if (slots[at] != 0)
        return;
    const uint64_t offset = arena.size();
    // A larger offset would not fit in the 40 bits left above the tag.
    if (offset > maxOffset)
        throw std::length_error("too many keys to remember");
    appendVarint(arena, key.size());
    arena += key;
    slots[at] = ((offset + 1) << tagBits) | (hash >> (64 - tagBits));
    ++count;
}

bool MapIndex::contains(const std::string& key) const
{
    // This also covers a cleared or unused index, whose slot table is empty and has no mask.
    if (count == 0)
        return false;
    const uint64_t hash = hashBytes(key.data(), key.size());
    return slots[find(key.data(), key.size(), hash)] != 0;
}

std::string MapIndex::encodePath(const std::vector<wxString>& texts)
{
    std::string key;
    for (const wxString& text : texts) {
        // Each text becomes one UTF-8 part, so paths never hold NULL parts.
        const wxScopedCharBuffer utf8 = text.utf8_str();
        appendPart(key, utf8.data(), utf8.length());
    }
    return key;
}

void MapIndex::addPath(const std::vector<wxString>& texts)
{
    add(encodePath(texts));
}

bool MapIndex::hasPath(const std::vector<wxString>& texts) const
{
    return contains(encodePath(texts));
}

size_t MapIndex::memoryBytes() const
{
    return arena.capacity() + slots.capacity() * sizeof(uint64_t);
}

void MapIndex::clear()
{
    // Swapping with empty containers releases the buffers, which plain clearing would keep.
    std::string().swap(arena);
    std::vector<uint64_t>().swap(slots);
    count = 0;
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
    // Every table gets its own copy of the prototype.
    return std::make_unique<ImportRecordProcessor>(prototype);
}

CompareProcessorFactory::CompareProcessorFactory(const CompareRecordProcessor& prototype,
                                                 CompareResultMap& results)
    : prototype(prototype), results(results)
{
}

std::unique_ptr<RecordProcessor> CompareProcessorFactory::create(NodeData* tableNode)
{
    // operator[] creates the entry on first use, and a later create for the same table reuses its
    // rows.
    std::unique_ptr<DataGridRows>& rows = results[tableNode];
    if (!rows)
        rows = std::make_unique<DataGridRows>();
    auto processor = std::make_unique<CompareRecordProcessor>(prototype);
    processor->setResults(rows.get());
    return processor;
}

void CompareProcessorFactory::discard(NodeData* tableNode)
{
    // Erasing the entry destroys the rows that the discarded processor pointed at.
    results.erase(tableNode);
}
