// A metadata load that fails shows one box and hands back nothing.
#include "core/DatabaseSession.h"
#include "core/TableMetadata.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace {

struct SessionGuard
{
    ~SessionGuard() { releaseDatabaseSession(); }
};

// A table name that WIN1252 cannot hold fails the fetch after the tables
// sorted before it were read.
TEST(MetadataFailures, FailureHalfWayLeavesAnEmptyListAndNothingOpen)
{
    TempDatabase t;
    t.exec("create table A1 (X integer); create table A2 (Y integer);"
           "create table \"\xce\xa9mega\" (Z integer)");
    SessionGuard guard;
    DatabaseSession& s = getDatabaseSession();
    ASSERT_TRUE(s.connect("", stdToWx(t.path()), stdToWx(t.user()), "", "WIN1252"));
    s.acceptCandidate();

    TableColumnList list;
    bool ok = true;
    wxTEST_DIALOG(ok = s.loadTableColumns(list),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the database error box"));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(list.empty()) << "a partial list was handed back";
    EXPECT_EQ(t.scalar("select count(*) from mon$transactions "
                       "where mon$attachment_id <> current_connection and mon$state = 1"),
              "0");
}

TEST(MetadataFailures, NoCurrentConnection)
{
    SessionGuard guard;
    TableColumnList list;
    bool ok = true;
    wxTEST_DIALOG(ok = getDatabaseSession().loadTableColumns(list),
                  wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(list.empty());
}

} // namespace
