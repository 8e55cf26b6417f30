// The progress scale and the redraw schedule, apart from any window.
#include "engine/Progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct ScaleRun
{
    double total;
    int steps;
    double lastPosition;
    int lastShown;
};

// A step-counting sink without a window, to check the base class.
class CountingProgress : public Progress
{
public:
    bool step(int count, const wxString&) override
    {
        position = advanceProgress(position, count, total);
        return !cancelled;
    }
};

} // namespace

TEST(ProgressScale, PositionsAndShownValuesOverWholeRuns)
{
    const ScaleRun runs[] = {
        // Exact shares: 100 per step, 800 at the end, but the window never
        // gets its maximum while the run goes on.
        {8, 8, 800, 799},
        // Beyond the total the position stays at the end of the scale.
        {10, 30, 800, 799},
        // Inexact shares may end a little below 800.
        {1000, 1000, 800, 799},
        // An unknown total puts the bar at its end, without dividing by 0.
        {0, 3, 800, 799},
        {3, 1, 800.0 / 3, 266},
    };
    for (const ScaleRun& r : runs) {
        double position = 0;
        for (int i = 0; i < r.steps; ++i) {
            position = advanceProgress(position, 1, r.total);
            ASSERT_TRUE(std::isfinite(position)) << "total " << r.total;
            ASSERT_LE(position, 800) << "total " << r.total << " step " << i + 1;
            ASSERT_LT(shownProgress(position), 800) << "total " << r.total << " step " << i + 1;
        }
        EXPECT_NEAR(position, r.lastPosition, 1e-9) << "total " << r.total;
        EXPECT_EQ(shownProgress(position), r.lastShown) << "total " << r.total;
    }
}

TEST(ProgressScale, StepsOfEightRecordsEachAddExactlyOneHundred)
{
    double position = 0;
    for (int i = 1; i <= 7; ++i) {
        position = advanceProgress(position, 1, 8);
        EXPECT_EQ(position, 100.0 * i);
        EXPECT_EQ(shownProgress(position), 100 * i);
    }
}

TEST(ProgressScale, FractionIsDroppedForTheWindow)
{
    EXPECT_DOUBLE_EQ(advanceProgress(0, 1, 1000), 0.8);
    EXPECT_EQ(shownProgress(0.8), 0);
    EXPECT_EQ(shownProgress(799.99), 799);
    EXPECT_EQ(shownProgress(-5), 0);
}

TEST(ProgressSchedule, CheckPointsAreTheFirstHundredThenEveryTwentieth)
{
    std::vector<int> points;
    for (int s = 1; s <= 150; ++s)
        if (isProgressCheckPoint(s))
            points.push_back(s);
    ASSERT_EQ(points.size(), 102u);
    EXPECT_EQ(points[99], 100);
    EXPECT_EQ(points[100], 120);
    EXPECT_EQ(points[101], 140);
}

TEST(ProgressSchedule, RedrawNeedsACheckPointAndFortyMillisecondsSinceTheLast)
{
    struct Case
    {
        int64_t step, now, last;
        bool due;
        const char* why;
    } cases[] = {
        {1, 0, -1, true, "the first check point draws"},
        {2, 5, 0, false, "5 ms after a redraw"},
        {2, 39, 0, false, "39 ms after a redraw"},
        {2, 40, 0, true, "40 ms after a redraw"},
        {100, 1000, 0, true, "the last of the first hundred"},
        {101, 1000, 0, false, "no check point, however late"},
        {119, 1000, 0, false, "no check point, however late"},
        {120, 1000, 0, true, "every 20th step"},
        {140, 1010, 1000, false, "a check point too soon after the last"},
        {160, 1040, 1000, true, "a check point 40 ms on"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isRedrawDue(c.step, c.now, c.last), c.due) << c.why << " (step " << c.step << ")";
}

TEST(ProgressSchedule, AFastMillionRowRunDrawsAboutOncePerFortyMilliseconds)
{
    // 7 microseconds per record: the check points alone would draw
    // 50,080 times; the time limit leaves about one per 40 ms.
    int64_t last = -1;
    int redraws = 0;
    for (int64_t s = 1; s <= 1000000; ++s) {
        const int64_t now = s * 7 / 1000;
        if (isRedrawDue(s, now, last)) {
            ++redraws;
            last = now;
        }
    }
    EXPECT_GE(redraws, 170);
    EXPECT_LE(redraws, 180);
}

TEST(ProgressBase, CancelAndTotalAndMessageOnlyUpdate)
{
    CountingProgress p;
    EXPECT_FALSE(p.isCancelled());
    p.setTotal(4);
    EXPECT_EQ(p.getTotal(), 4);
    EXPECT_TRUE(p.step(1, "a"));
    EXPECT_EQ(p.getPosition(), 200);
    EXPECT_TRUE(p.update("b"));
    EXPECT_EQ(p.getPosition(), 200) << "update does not advance";
    p.cancel();
    EXPECT_TRUE(p.isCancelled());
    EXPECT_FALSE(p.update("c"));
    EXPECT_FALSE(p.step(1, "d")) << "a cancelled run stays cancelled";
}
