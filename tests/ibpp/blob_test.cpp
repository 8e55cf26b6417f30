// Blobs written and read through the kit.
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

namespace {

std::string bigText(size_t size)
{
    // Byte i is i*7 mod 251, a sequence that repeats every 251 bytes. For example, byte 36 is 252
    // mod 251, which is 1.
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>(i * 7 % 251);   // every byte value, no repeating 64 KiB pattern
    return s;
}

TEST(Blob, LargeBlobRoundTripsAndLoadsAfterItsTransactionEnded)
{
    TempDatabase t;
    t.exec("create table B (ID integer not null primary key, DATA blob)");
    // 200*1024+3 is 204803 bytes, which is not a multiple of the 1000-byte reads below, so the
    // last Read returns 803 bytes.
    const std::string data = bigText(200 * 1024 + 3);
    IBPP::Database db = t.db();
    {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Blob blob = IBPP::BlobFactory(db, tr);
        blob->Save(data);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("insert into B values (1, ?)");
        st->Set(1, blob);
        st->Execute();
        tr->Commit();
    }
    // A read-only transaction, separate from the one that wrote the blob.
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute("select DATA from B");
    ASSERT_TRUE(st->Fetch());
    EXPECT_EQ(IBPP::sdBlob, st->ColumnType(1));
    EXPECT_EQ(0, st->ColumnSubtype(1));
    IBPP::Blob fetched;
    // Get must return false and leave a non-empty handle; both are required before the blob is
    // read.
    ASSERT_FALSE(st->Get(1, fetched));
    ASSERT_TRUE(fetched);
    tr->Commit();   // the fetching transaction ends before the blob is read

    std::string loaded;
    fetched->Load(loaded);
    ASSERT_EQ(data.size(), loaded.size());
    EXPECT_TRUE(data == loaded);

    // Reading in pieces gives the same bytes; 0 marks the end.
    fetched->Open();
    std::string pieces;
    char buffer[1000];
    int got;
    // Read returning 0 ends the loop, and so would a negative count; only positive counts are
    // appended.
    while ((got = fetched->Read(buffer, sizeof buffer)) > 0)
        pieces.append(buffer, static_cast<size_t>(got));
    fetched->Close();
    EXPECT_TRUE(data == pieces);
    EXPECT_NO_THROW(db->Disconnect());   // the reading left no transaction open
}

TEST(Blob, WrittenInPiecesAndBoundWhileStillOpen)
{
    TempDatabase t;
    t.exec("create table B (ID integer not null primary key, DATA blob sub_type text)");
    IBPP::Database db = t.db();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    // Create opens a new blob for writing, so the two Writes below are appended to it.
    IBPP::Blob blob = IBPP::BlobFactory(db, tr);
    blob->Create();
    blob->Write("first ", 6);
    blob->Write("second", 6);
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("insert into B values (1, ?)");
    st->Set(1, blob);   // closes the blob being written
    st->Execute();
    st->Execute("select DATA from B");
    ASSERT_TRUE(st->Fetch());
    // The column declared sub_type text reports subtype 1. The plain blob in the first test
    // reports 0.
    EXPECT_EQ(1, st->ColumnSubtype(1));
    // A fresh handle on the same connection and transaction, for Get to fill.
    IBPP::Blob same = IBPP::BlobFactory(db, tr);
    st->Get(1, same);
    std::string text;
    same->Load(text);
    EXPECT_EQ("first second", text);
    tr->Commit();
}

TEST(Blob, MisuseIsRefused)
{
    TempDatabase t;
    t.exec("create table B (ID integer not null primary key, DATA blob, N integer)");
    IBPP::Database db = t.db();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Blob blob = IBPP::BlobFactory(db, tr);
    char c;
    EXPECT_THROW(blob->Open(), IBPP::LogicException);          // no id yet
    EXPECT_THROW(blob->Read(&c, 1), IBPP::LogicException);     // not open
    EXPECT_THROW(blob->Write("x", 1), IBPP::LogicException);   // not created
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("insert into B values (1, ?, ?)");
    EXPECT_THROW(st->Set(1, blob), IBPP::LogicException);      // nothing to bind
    // Save gives the blob contents, so the next refusal can only come from column 2's type.
    blob->Save("x");
    EXPECT_THROW(st->Set(2, blob), IBPP::LogicException);      // not a blob column
    // A default-constructed handle has no blob to bind.
    EXPECT_THROW(st->Set(1, IBPP::Blob()), IBPP::LogicException);
    tr->Rollback();
}

} // namespace
