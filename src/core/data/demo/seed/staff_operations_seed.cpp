/*
 * Writes the staff's working life into the run: attendance, shifts, pay, tasks and messages.
 * Values follow from the row number by remainder and quotient, usually the staff member from j %
 * kStaff and the day or month from the quotient. Staff are referred to by the same id() and
 * staffName() that putStaff() uses, so the rows match the staff records. Attendance, shifts and
 * payroll loop over their rows themselves, while tasks and messages write one row per call for the
 * index the caller passes.
 */
#include "core/data/demo/seed/seed_names.h"
#include "core/data/demo/seed/seed_steps.h"

namespace DemoSeed {

void putAttendance(SeedRun& run)
{
    // Today's times are fractions of the day elapsed so far, so none lies in the future. At 10:00
    // a quarter is 2.5 hours, which puts clock-in at 02:30 and clock-out at 07:30.
    const qint64 quarter = (run.now() - run.today()) / 4;
    for (int j = 0; j < 1800; ++j) {
        const int s = j % kStaff;
        // Days back from today: 1800 rows for 30 staff make 60 days, 0 to 59, with one row per
        // person and day.
        const int n = j / kStaff;
        const qint64 day = run.past(n);
        // Spreads arrivals over three starting hours and four five-minute steps. Staff 7 has u = 1
        // and w = 15, so earlier days run from 09:15 to 17:30.
        const int u = s % 3;
        const int w = 5 * (s % 4);
        QVariant clockIn;
        QVariant clockOut;
        if (n == 0) {
            clockIn = SeedRun::ts(run.today() + quarter);
            // A third of the staff are still at work today. The status below repeats this
            // condition, and the two must agree, or a row would be clocked in with a clock-out
            // time.
            clockOut = u == 0 ? null() : SeedRun::ts(run.today() + 3 * quarter);
        } else {
            clockIn = SeedRun::ts(day + (u + 8) * kHour + w * kMinute);
            clockOut = SeedRun::ts(day + (u + 16) * kHour + (w + 15) * kMinute);
        }
        run.put(QStringLiteral("attendance"), j,
                {
                    {QStringLiteral("staffId"), id(QStringLiteral("staff"), s)},
                    {QStringLiteral("staffName"), staffName(s)},
                    {QStringLiteral("date"), SeedRun::ts(day)},
                    {QStringLiteral("clockIn"), clockIn},
                    {QStringLiteral("clockOut"), clockOut},
                    {QStringLiteral("status"), n == 0 && u == 0 ? QStringLiteral("clockedIn") : QStringLiteral("clockedOut")},
                    {QStringLiteral("clockInSource"), QStringLiteral("staff")},
                    {QStringLiteral("clockOutSource"), QStringLiteral("staff")},
                });
    }
    // The owner's rows cover the 60 days before today and leave today out.
    for (int j = 0; j < 60; ++j) {
        const qint64 day = run.past(j + 1);
        // Numbering goes on after the 1800 staff rows; starting at 0 again would replace them,
        // since put() overwrites an existing path.
        run.put(QStringLiteral("attendance"), 1800 + j,
                {
                    {QStringLiteral("staffId"), storeId()},
                    {QStringLiteral("staffName"), ownerName()},
                    {QStringLiteral("date"), SeedRun::ts(day)},
                    {QStringLiteral("clockIn"), SeedRun::ts(day + 9 * kHour)},
                    {QStringLiteral("clockOut"), SeedRun::ts(day + 17 * kHour + (j % 2 == 1 ? 30 * kMinute : 0))},
                    {QStringLiteral("status"), QStringLiteral("clockedOut")},
                    {QStringLiteral("clockInSource"), QStringLiteral("admin")},
                    {QStringLiteral("clockOutSource"), QStringLiteral("admin")},
                });
    }
}

void putShifts(SeedRun& run)
{
    for (int j = 0; j < 300; ++j) {
        const int s = j % kStaff;
        // Ten days of 30 shifts, from five days ago to four days ahead. Row 157 has 157 / 30 = 5,
        // which is today, for staff 7.
        const qint64 day = run.today() + (j / 30 - 5) * kDay;
        // Because kStaff is even, j and s are both odd or both even, so each person keeps the same
        // shift on all ten days.
        const bool morning = j % 2 == 0;
        // Every 29th row, eleven in all, asks for a swap, and no partner is named yet.
        run.put(QStringLiteral("shifts"), j,
                {
                    {QStringLiteral("staffId"), id(QStringLiteral("staff"), s)},
                    {QStringLiteral("staffName"), staffName(s)},
                    {QStringLiteral("role"), role(s)},
                    {QStringLiteral("shiftType"), morning ? QStringLiteral("morning") : QStringLiteral("evening")},
                    {QStringLiteral("date"), SeedRun::ts(day)},
                    {QStringLiteral("startTime"), SeedRun::ts(day + (morning ? 8 : 16) * kHour)},
                    {QStringLiteral("endTime"), SeedRun::ts(day + (morning ? 16 : 23) * kHour)},
                    {QStringLiteral("notes"), morning ? QStringLiteral("Breakfast and lunch service")
                                                      : QStringLiteral("Dinner service and closing checklist")},
                    {QStringLiteral("isSwapRequested"), j % 29 == 0},
                    {QStringLiteral("swapWithStaffId"), null()},
                    {QStringLiteral("createdAt"), SeedRun::ts(run.start())},
                });
    }
}

void putPayroll(SeedRun& run)
{
    for (int j = 0; j < 180; ++j) {
        const int s = j % kStaff;
        // Six months of pay, from last month back to six months ago; the current month has none.
        const qint64 month = run.monthStart(j / 30 + 1);
        // An advance takes the place of that month's salary. As 30 is not a multiple of 8, it
        // falls on different staff from one month to the next: row 32 is staff 2, two months back,
        // with 2500.
        const bool advance = j % 8 == 0;
        // 27 days after the first is the 28th, a date that even February has, so payment stays
        // inside its salary month.
        const qint64 paidOn = month + 27 * kDay;
        run.put(QStringLiteral("payrollPayments"), j,
                {
                    {QStringLiteral("staffId"), id(QStringLiteral("staff"), s)},
                    {QStringLiteral("staffName"), staffName(s)},
                    {QStringLiteral("type"), advance ? QStringLiteral("advance") : QStringLiteral("salary")},
                    {QStringLiteral("amount"), real(advance ? 2500.0 : 12000.0 + 1000.0 * (s % 5))},
                    {QStringLiteral("paidThrough"), QStringLiteral("Bank")},
                    {QStringLiteral("paidOn"), SeedRun::ts(paidOn)},
                    {QStringLiteral("salaryMonth"), SeedRun::ts(month)},
                    {QStringLiteral("createdAt"), SeedRun::ts(paidOn)},
                });
    }
}

void putTask(SeedRun& run, int j)
{
    static const QStringList titles = {QStringLiteral("Check pantry stock"), QStringLiteral("Sanitize prep station"),
                                       QStringLiteral("Review dinner reservations"),
                                       QStringLiteral("Prepare banquet mise en place")};
    static const QStringList descriptions = {
        QStringLiteral("Count rice, lentils and dairy stock; record any items below the reorder level."),
        QStringLiteral("Clean worktops and chopping boards, then complete the kitchen hygiene checklist."),
        QStringLiteral("Confirm party sizes, seating preferences and arrival times with the service team."),
        QStringLiteral("Prepare ingredients and portion counts for the next family celebration."),
    };
    static const QStringList statuses = {QStringLiteral("pending"), QStringLiteral("inProgress"),
                                         QStringLiteral("completed")};
    static const QStringList priorities = {QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high")};
    const int s = j % kStaff;
    const int o = j % 4;
    // Picks both status and priority, so pending tasks are low, those in progress medium and
    // completed ones high. Titles cycle by four, so all twelve pairs of title and status occur.
    const int k = j % 3;
    const bool completed = k == 2;
    QVariantMap task = run.dated(j);
    task.insert(QStringLiteral("title"), titles.at(o));
    task.insert(QStringLiteral("description"), descriptions.at(o));
    task.insert(QStringLiteral("assignedToId"), id(QStringLiteral("staff"), s));
    task.insert(QStringLiteral("assignedToName"), staffName(s));
    task.insert(QStringLiteral("status"), statuses.at(k));
    task.insert(QStringLiteral("priority"), priorities.at(k));
    // Completed tasks were due and finished yesterday. The first of them is j = 2, created three
    // days ago, so creation comes before completion. Open tasks fall due between today and four
    // days ahead.
    task.insert(QStringLiteral("dueDate"),
                SeedRun::ts(completed ? run.past(1) : run.today() + (j % 5) * kDay));
    task.insert(QStringLiteral("completedAt"), completed ? SeedRun::ts(run.past(1)) : null());
    run.put(QStringLiteral("tasks"), j, std::move(task));
}

void putStaffMessage(SeedRun& run, int j)
{
    static const QStringList contents = {
        QStringLiteral("Please reserve the terrace for the family banquet."),
        QStringLiteral("Confirmed. The terrace layout is ready."),
        QStringLiteral("The kitchen has prepared vegetarian alternatives."),
        QStringLiteral("Thank you. Please brief the evening service team."),
    };
    const int s = j % kStaff;
    const int o = j % 4;
    // Times rise by one minute per row, from 100 minutes ago for j = 0 to one minute ago for j =
    // 99; an index above 100 would lie in the future. The newest 20 of those 100 are unread. Every
    // fourth message is a broadcast without a target role, and the others go to waiters.
    run.put(QStringLiteral("messages"), j,
            {
                {QStringLiteral("senderId"), id(QStringLiteral("staff"), s)},
                {QStringLiteral("senderName"), staffName(s)},
                {QStringLiteral("content"), contents.at(o)},
                {QStringLiteral("isBroadcast"), o == 0},
                {QStringLiteral("targetRole"), o == 0 ? null() : QVariant(QStringLiteral("waiter"))},
                {QStringLiteral("createdAt"), SeedRun::ts(run.now() - (100 - j) * kMinute)},
                {QStringLiteral("isRead"), j < 80},
            });
}

}  // namespace DemoSeed
