// Date, Time and Timestamp values: validation and Firebird's raw numbers.
#include "ibpp/ibpp.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTime, InvalidValuesAreRefused)
{
    struct D { int y, m, d; };
    // Refused: February 29 in 2023 and in 1900 (1900 is divisible by 100 but not by 400), April
    // 31, month 13, month 0, day 0, and years 0 and 10000.
    for (D d : {D{2023, 2, 29}, D{2024, 4, 31}, D{2024, 13, 1}, D{2024, 0, 1}, D{2024, 1, 0},
                D{0, 12, 31}, D{10000, 1, 1}, D{1900, 2, 29}})
        EXPECT_THROW(IBPP::Date(d.y, d.m, d.d), IBPP::LogicException)
            << d.y << "-" << d.m << "-" << d.d;
    // Accepted: 2024-02-29 and 2000-02-29 (2000 is divisible by 400), and years 1 and 9999, the
    // ends of the range.
    for (D d : {D{2024, 2, 29}, D{2000, 2, 29}, D{1, 1, 1}, D{9999, 12, 31}})
        EXPECT_NO_THROW(IBPP::Date(d.y, d.m, d.d)) << d.y << "-" << d.m << "-" << d.d;

    struct T { int h, m, s, t; };
    // Refused: hours 24, minutes 60, seconds 60, a fraction of 10000, and negative hours or
    // fractions.
    for (T t : {T{24, 0, 0, 0}, T{0, 60, 0, 0}, T{0, 0, 60, 0}, T{0, 0, 0, 10000},
                T{-1, 0, 0, 0}, T{0, 0, 0, -1}})
        EXPECT_THROW(IBPP::Time(t.h, t.m, t.s, t.t), IBPP::LogicException)
            << t.h << ":" << t.m << ":" << t.s << "." << t.t;
    EXPECT_THROW(IBPP::Timestamp(2023, 2, 29, 0, 0, 0), IBPP::LogicException);
    EXPECT_THROW(IBPP::Timestamp(2023, 2, 28, 23, 59, 60), IBPP::LogicException);
    EXPECT_THROW(IBPP::Date(-700000), IBPP::LogicException);
    // 24*3600*10000 is 864000000, one past the last valid raw time of 863999999.
    EXPECT_THROW(IBPP::Time(864000000), IBPP::LogicException);
}

TEST(DateTime, RawNumbersAreFirebirds)
{
    // Day 0 is 1858-11-17, so 1970-01-01 is day 40587.
    EXPECT_EQ(0, IBPP::Date(1858, 11, 17).GetDate());
    EXPECT_EQ(40587, IBPP::Date(1970, 1, 1).GetDate());
    const IBPP::Date d(2024, 3, 5);
    EXPECT_EQ(2024, d.Year());
    EXPECT_EQ(3, d.Month());
    EXPECT_EQ(5, d.Day());
    EXPECT_EQ(d, IBPP::Date(d.GetDate()));
    // Across a leap day, 2000-03-01 is one day number after 2000-02-29.
    EXPECT_EQ(IBPP::Date(2000, 3, 1).GetDate(), IBPP::Date(2000, 2, 29).GetDate() + 1);

    const IBPP::Time t(13, 5, 9, 1234);
    // For 13:05:09, (13*60+5)*60+9 is 47109 seconds; times 10000, plus 1234, that is 471091234.
    EXPECT_EQ(((13 * 60 + 5) * 60 + 9) * 10000 + 1234, t.GetTime());
    int h, m, s, f;
    t.GetTime(h, m, s, f);
    EXPECT_EQ(13, h);
    EXPECT_EQ(5, m);
    EXPECT_EQ(9, s);
    EXPECT_EQ(1234, f);

    const IBPP::Timestamp ts(IBPP::Date(1, 1, 1), IBPP::Time(23, 59, 59, 9999));
    EXPECT_EQ(1, ts.Year());
    EXPECT_EQ(23, ts.Hours());
}

// The engine agrees with our day numbers at both ends of the range.
TEST(DateTime, EngineAgreesOnCalendar)
{
    TempDatabase t;
    IBPP::Transaction tr = IBPP::TransactionFactory(t.db());
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(t.db(), tr);
    // Parameter 1, a Date, comes back as the engine prints it, and parameter 2, the same date as
    // text, comes back parsed. Both must match.
    st->Prepare("select cast(? as varchar(30)), cast(cast(? as varchar(30)) as date) "
                "from rdb$database");
    const char* texts[] = {"0001-01-01", "1858-11-17", "2024-02-29", "9999-12-31"};
    for (const char* text : texts) {
        int y, m, d;
        ASSERT_EQ(3, std::sscanf(text, "%d-%d-%d", &y, &m, &d));
        st->Set(1, IBPP::Date(y, m, d));
        st->Set(2, text);
        st->Execute();
        ASSERT_TRUE(st->Fetch());
        std::string printed;
        IBPP::Date parsed;
        st->Get(1, printed);
        st->Get(2, parsed);
        EXPECT_EQ(text, printed);
        EXPECT_EQ(IBPP::Date(y, m, d), parsed) << text;
    }
}

} // namespace
