/*
 * Tests the record processors used by imports and comparisons without any window. They check which
 * columns a processor keeps and how comparison options become a status mask. They check how
 * factories make a separate processor for each table node, and for comparisons also a result
 * container in a shared map. The MapIndex tests check that it holds exactly the composite keys
 * entered.
 */
#include "core/NodeData.h"
#include "engine/RecordProcessor.h"
#include "engine/StopImportException.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace {

// Returns an owning pointer; each test keeps the node alive and gives processors the raw pointer.
std::unique_ptr<NodeData> column(const wxString& dbName, NodeKind kind = NodeKind::InputField)
{
    auto n = std::make_unique<NodeData>("c", false, false, "", "", "", ".");
    n->dbName = dbName;
    n->type = kind;
    return n;
}

} // namespace

// The run's std::exception handlers must let the run's end through.
static_assert(!std::is_base_of<std::exception, StopImportException>::value,
              "StopImportException must pass std::exception handlers");

TEST(RecordProcessor, AddColumnKeepsEachNodeOnce)
{
    auto a = column("A");
    auto b = column("B");
    // The constructor flags are identical, different, new and not in input, in that order, as the
    // mask cases below show.
    CompareRecordProcessor p(true, true, true, true);
    p.addColumn(a.get());
    p.addColumn(b.get());
    // A second add of a and an add of a null node both leave the list as it was, and the order of
    // the first adds is kept.
    p.addColumn(a.get());
    p.addColumn(nullptr);
    EXPECT_EQ(p.getColumnCount(), 2);
    EXPECT_EQ(p.getColumns(), (std::vector<NodeData*>{ a.get(), b.get() }));
}

TEST(RecordProcessor, ImportLeavesOutColumnsThatAreNeverWritten)
{
    // An import never writes a VirtualNone column, but it does write a VirtualValue column.
    auto none = column("X", NodeKind::VirtualNone);
    auto value = column("V", NodeKind::VirtualValue);
    // By the getters checked in ImportCopiesThePrototypeForEveryTable, the flags are insert new,
    // update existing and report errors.
    ImportRecordProcessor import(true, false, false);
    import.addColumn(none.get());
    EXPECT_EQ(import.getColumnCount(), 0) << "a table of None columns has nothing to insert";
    import.addColumn(value.get());
    EXPECT_EQ(import.getColumnCount(), 1);

    // A comparison still shows the database's value of such a column.
    CompareRecordProcessor compare(true, true, true, true);
    compare.addColumn(none.get());
    EXPECT_EQ(compare.getColumnCount(), 1);
}

TEST(RecordProcessor, CompareStatusMaskFollowsTheOptions)
{
    // The bits are new 1, identical 2, different 4 and not in input 8, so identical with new gives
    // 3 and different with not in input gives 12.
    const struct {
        bool identical, different, newRecords, notInInput;
        int mask;
    } cases[] = {
        { true, false, true, false, 3 },
        { false, true, false, true, 12 },
        { true, true, true, true, 15 },
        { false, false, false, false, 0 },
    };
    for (const auto& c : cases) {
        CompareRecordProcessor p(c.identical, c.different, c.newRecords, c.notInInput);
        EXPECT_EQ(p.getStatusMask(), c.mask);
        EXPECT_EQ(p.isShown(RowStatus::New), c.newRecords);
        EXPECT_EQ(p.isShown(RowStatus::Identical), c.identical);
        EXPECT_EQ(p.isShown(RowStatus::Different), c.different);
        EXPECT_EQ(p.isShown(RowStatus::NotInInput), c.notInInput);
    }
}

TEST(ProcessorFactory, ImportCopiesThePrototypeForEveryTable)
{
    auto table1 = column("T1");
    auto table2 = column("T2");
    auto a = column("A");
    std::unique_ptr<ProcessorFactory> factory;
    {
        // The prototype lives in an inner block and is gone before the first create, so the
        // factory must hold its own copy.
        ImportRecordProcessor prototype(false, true, true);
        factory = std::make_unique<ImportProcessorFactory>(prototype);
    } // the driver's prototype goes at once
    std::unique_ptr<RecordProcessor> p1 = factory->create(table1.get());
    std::unique_ptr<RecordProcessor> p2 = factory->create(table2.get());
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p1.get(), p2.get());
    auto* import = dynamic_cast<ImportRecordProcessor*>(p1.get());
    ASSERT_NE(import, nullptr);
    EXPECT_FALSE(import->insertsNew());
    EXPECT_TRUE(import->updatesExisting());
    EXPECT_TRUE(import->reportsErrors());
    p1->addColumn(a.get());
    // A column added to one copy does not appear in the other.
    EXPECT_EQ(p2->getColumnCount(), 0) << "copies must not share their columns";
    factory->discard(table1.get()); // nothing to drop for an import
}

TEST(ProcessorFactory, CompareGivesEachTableItsResultContainer)
{
    auto table1 = column("T1");
    auto table2 = column("T2");
    CompareResultMap results;
    // The factory fills results through its create calls, one entry for each table node.
    CompareProcessorFactory factory(CompareRecordProcessor(false, true, true, false), results);

    auto p1 = factory.create(table1.get());
    auto* compare = dynamic_cast<CompareRecordProcessor*>(p1.get());
    ASSERT_NE(compare, nullptr);
    // The mask 5 is different (4) plus new (1).
    EXPECT_EQ(compare->getStatusMask(), 5);
    ASSERT_EQ(results.count(table1.get()), 1u);
    EXPECT_EQ(compare->getResults(), results[table1.get()].get());

    auto p2 = factory.create(table2.get());
    EXPECT_EQ(results.size(), 2u);
    EXPECT_NE(static_cast<CompareRecordProcessor*>(p2.get())->getResults(), compare->getResults());
}

TEST(ProcessorFactory, CompareReusesAnExistingEntry)
{
    auto table = column("T");
    CompareResultMap results;
    auto existing = std::make_unique<DataGridRows>();
    DataGridRows* kept = existing.get();
    // The entry is placed in the map before the factory exists.
    results[table.get()] = std::move(existing);
    CompareProcessorFactory factory(CompareRecordProcessor(true, true, true, true), results);
    auto p = factory.create(table.get());
    EXPECT_EQ(static_cast<CompareRecordProcessor*>(p.get())->getResults(), kept);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(results[table.get()].get(), kept);
}

TEST(ProcessorFactory, CompareDiscardDropsOnlyThatTable)
{
    auto table1 = column("T1");
    auto table2 = column("T2");
    auto unknown = column("U");
    CompareResultMap results;
    CompareProcessorFactory factory(CompareRecordProcessor(true, true, true, true), results);
    auto p1 = factory.create(table1.get());
    auto p2 = factory.create(table2.get());
    // This node was never passed to create.
    factory.discard(unknown.get());
    EXPECT_EQ(results.size(), 2u) << "a node not in the map changes nothing";
    factory.discard(table1.get());
    EXPECT_EQ(results.count(table1.get()), 0u);
    EXPECT_EQ(results.count(table2.get()), 1u);
}

TEST(MapIndex, FindsExactlyTheKeysEnteredAndCopiesDeeply)
{
    MapIndex index;
    // Each path is a list of key parts.
    index.addPath({ "1", "a" });
    index.addPath({ "1", "b" });
    index.addPath({ "2", "a" });
    index.addPath({ "1", "a" });
    EXPECT_EQ(index.size(), 3u) << "a key entered twice is stored once";
    EXPECT_TRUE(index.hasPath({ "1", "a" }));
    EXPECT_TRUE(index.hasPath({ "2", "a" }));
    EXPECT_FALSE(index.hasPath({ "2", "b" }));
    EXPECT_FALSE(index.hasPath({ "1" })) << "a prefix is no key";
    // Parts are kept apart, so {"1a"} does not match {"1","a"}.
    EXPECT_FALSE(index.hasPath({ "1a" })) << "parts do not run into each other";
    // A trailing empty part makes a different key.
    EXPECT_FALSE(index.hasPath({ "1", "a", "" }));

    // The copy is deep: a path added to it is not seen in the original.
    MapIndex copy(index);
    copy.addPath({ "1", "c" });
    EXPECT_FALSE(index.hasPath({ "1", "c" })) << "the copy shares nothing";
    EXPECT_TRUE(copy.hasPath({ "1", "c" }));
}

TEST(MapIndex, NullPartDiffersFromEmptyText)
{
    std::string nullKey, emptyKey;
    // A NULL part and an empty text part build different keys.
    MapIndex::appendNullPart(nullKey);
    MapIndex::appendPart(emptyKey, std::string());
    MapIndex index;
    index.add(nullKey);
    EXPECT_TRUE(index.contains(nullKey));
    EXPECT_FALSE(index.contains(emptyKey));
}

TEST(MapIndex, ManyKeysSurviveTheTableGrowing)
{
    MapIndex index;
    std::string key;
    // Adds single-part keys 0, 7, 14 and so on up to 699993.
    for (int i = 0; i < 100000; ++i) {
        key.clear();
        MapIndex::appendPart(key, std::to_string(i * 7));
        index.add(key);
    }
    EXPECT_EQ(index.size(), 100000u);
    int found = 0;
    // Probing every integer below 700000 should hit exactly the multiples of 7.
    for (int i = 0; i < 700000; ++i) {
        key.clear();
        MapIndex::appendPart(key, std::to_string(i));
        found += index.contains(key) ? 1 : 0;
    }
    EXPECT_EQ(found, 100000) << "every multiple of 7 and nothing else";
}
