/*
 * Derives the cash registers from the sales, repayments and expenses already in the SeedRun, so
 * that their movements agree with the other documents. Past days get one register each, fed from
 * per-day totals that cashBook gathers once and keeps in the run. Today is split over seven
 * cashiers by scanning the same records again. Both paths fill a Register and pass it to
 * reconcile, which works out the bank deposit, the movements and the expected balance. Sales,
 * repayments and expenses must therefore be complete before the first register is written.
 */
#include "core/data/demo/seed/seed_names.h"
#include "core/data/demo/seed/seed_steps.h"

namespace DemoSeed {
namespace {

const QString kTransactions = QStringLiteral("transactions");
const QString kExpenses = QStringLiteral("expenses");

// The variant has to hold a Timestamp. QVariant::value gives a default-constructed one for a type
// it cannot convert, not an error.
qint64 micros(const QVariant& timestamp)
{
    return timestamp.value<Timestamp>().microsecondsSinceEpoch();
}

// Tells cash repayments from the other transactions by the stored strings. Credit purchases share
// the collection but have another type, and upi repayments never reach a cash drawer.
bool isCashRepayment(const QVariantMap& transaction)
{
    return transaction.value(QStringLiteral("type")).toString() == QLatin1String("payment")
        && transaction.value(QStringLiteral("paymentMode")).toString() == QLatin1String("cash");
}

// Returns the cash totals per calendar date, built on the first call and kept in run.cashBook.
// Sales, repayments or expenses added after that call are not counted, so the first call has to
// come after all three steps. The reference points into the run and lives as long as it does.
const CashBook& cashBook(SeedRun& run)
{
    if (run.cashBook)
        return *run.cashBook;
    CashBook book;
    for (const SaleFacts& sale : run.sales) {
        if (sale.paymentMethod == QLatin1String("cash"))
            book.sales[sale.date] += sale.total;
    }
    // Covers positions 0 to 199, the credit purchases of putSales, and 200 to 599, the repayments
    // of putRepayments. The purchases drop out through isCashRepayment. Each position must exist,
    // as the result of find() is used directly.
    for (int i = 0; i < 600; ++i) {
        const QVariantMap* transaction = run.find(kTransactions, id(kTransactions, i));
        if (isCashRepayment(*transaction))
            book.repayments[run.date(micros(transaction->value(QStringLiteral("createdAt"))))] +=
                transaction->value(QStringLiteral("amount")).toDouble();
    }
    // Matches the 300 documents of putExpenses. Their date field is already a run.date() string,
    // the same form as the keys for sales and repayments.
    for (int i = 0; i < 300; ++i) {
        const QVariantMap* expense = run.find(kExpenses, id(kExpenses, i));
        if (expense->value(QStringLiteral("paymentMethod")).toString() == QLatin1String("cash"))
            book.expenses[expense->value(QStringLiteral("date")).toString()] +=
                expense->value(QStringLiteral("amount")).toDouble();
    }
    run.cashBook = std::move(book);
    return *run.cashBook;
}

// The input of reconcile for one drawer. The cashier is a staff index, and depositShare is the
// fraction of the net cash, without the opening balance, that goes to the bank.
struct Register
{
    QString date;
    int cashier = 0;
    double sales = 0;
    double repayments = 0;
    double expenses = 0;
    double depositShare = 0;
    QString depositReason;
    double openingBalance = 0;
};

// The register's movements (each only when above zero) and its expected balance, both from
// the same amounts.
struct Reconciled
{
    QVariantList movements;
    double expected = 0;
};

// Turns the day's totals into movements and the balance the drawer should hold. Sales of 1000,
// repayments of 200 and expenses of 300 give a net of 900. A share of 0.6 deposits 540, and with
// an opening balance of 1000 the expected balance is 1360.
Reconciled reconcile(const Register& r, const std::array<qint64, 4>& times)
{
    const double net = r.sales + r.repayments - r.expenses;
    // A day that took in no more than it spent makes no deposit; otherwise the deposit would be
    // negative.
    const double deposit = net > 0 ? money(r.depositShare * net) : 0.0;
    // The order here is the order of the times argument: entry e gets times[e], and inflows come
    // before outflows.
    const struct
    {
        double amount;
        QString reason;
        bool inflow;
    } entries[4] = {
        {money(r.sales), QStringLiteral("Cash restaurant bills for ") + r.date, true},
        {money(r.repayments), QStringLiteral("Cash repayments collected from customer accounts"), true},
        {money(r.expenses), QStringLiteral("Cash operating expenses for ") + r.date, false},
        {deposit, r.depositReason, false},
    };
    Reconciled out;
    for (int e = 0; e < 4; ++e) {
        // An entry left out still uses up its time, so the remaining movements keep their own
        // slots.
        if (entries[e].amount <= 0)
            continue;
        out.movements.append(QVariantMap{
            {QStringLiteral("amount"), real(entries[e].amount)},
            {QStringLiteral("reason"), entries[e].reason},
            {QStringLiteral("isInflow"), entries[e].inflow},
            {QStringLiteral("timestamp"), SeedRun::ts(times.at(e))},
        });
    }
    out.expected = money(net + r.openingBalance - deposit);
    return out;
}

}  // namespace

// Writes the register of the day j + 1 days back. One cashier signs for it, but the amounts are
// the whole day's cash over all cashiers. The first call also triggers the building of the cash
// book.
void putClosedRegister(SeedRun& run, int j)
{
    const qint64 day = run.past(j + 1);
    const CashBook& book = cashBook(run);
    Register r;
    r.date = run.date(day);
    r.cashier = 4 * (j % 7) + 3;
    // value() gives 0 for a date without an entry, so a day without cash expenses, for instance,
    // just has no such movement.
    r.sales = book.sales.value(r.date);
    r.repayments = book.repayments.value(r.date);
    r.expenses = book.expenses.value(r.date);
    r.depositShare = 0.6;
    r.depositReason = QStringLiteral("End-of-day deposit to the restaurant bank account");
    r.openingBalance = 1000.0 + 200.0 * (j % 4);
    // Movements are stamped 22:00 to 22:30, after the last past-day sale time of 21:59 and before
    // the closing at 23:00.
    const Reconciled reconciled =
        reconcile(r, {day + 22 * kHour, day + 22 * kHour + 10 * kMinute, day + 22 * kHour + 20 * kMinute,
                      day + 22 * kHour + 30 * kMinute});
    // The test for 13 comes first, so j = 0, which both numbers divide, is 50 short. j = 13 is
    // also 50 short, j = 11 is 20 over, and most days balance.
    const double variance = j % 13 == 0 ? -50.0 : j % 11 == 0 ? 20.0 : 0.0;
    run.put(QStringLiteral("cashRegisters"), j,
            {
                {QStringLiteral("staffId"), id(QStringLiteral("staff"), r.cashier)},
                {QStringLiteral("staffName"), staffName(r.cashier)},
                {QStringLiteral("date"), r.date},
                {QStringLiteral("openedAt"), SeedRun::ts(day + 8 * kHour)},
                {QStringLiteral("closedAt"), SeedRun::ts(day + 23 * kHour)},
                {QStringLiteral("openingBalance"), real(r.openingBalance)},
                {QStringLiteral("closingBalance"), real(money(reconciled.expected + variance))},
                {QStringLiteral("expectedBalance"), real(reconciled.expected)},
                {QStringLiteral("variance"), real(variance)},
                {QStringLiteral("movements"), reconciled.movements},
                {QStringLiteral("closedByName"), staffName(r.cashier)},
                {QStringLiteral("notes"), variance != 0 ? QStringLiteral("Count difference recorded for manager review")
                                                        : QStringLiteral("Cash counted and reconciled")},
            });
}

// Writes today's seven registers, one per cashier, and divides today's cash among them so that no
// amount counts twice: sales by cashier, repayments by customer index modulo 7, expenses by
// position.
void putCurrentRegisters(SeedRun& run)
{
    const QString today = run.date(run.today());
    for (int j = 0; j < 7; ++j) {
        Register r;
        r.date = today;
        // Gives staff 3, 7, up to 27, the same indices putSales assigns as cashiers. If the two
        // formulas differ, today's cash sales go missing from the registers.
        r.cashier = 4 * j + 3;
        const QString cashierId = id(QStringLiteral("staff"), r.cashier);
        for (const SaleFacts& sale : run.sales) {
            if (sale.date == today && sale.paymentMethod == QLatin1String("cash") && sale.cashierId == cashierId)
                r.sales += sale.total;
        }
        // Starts at 200, where the repayments begin after the 200 credit purchases.
        for (int i = 200; i < 600; ++i) {
            const QVariantMap* repayment = run.find(kTransactions, id(kTransactions, i));
            // Recovers the zero-based customer index from the id, taking the part after the first
            // underscore as a number that counts from one. A change to the id format would break
            // this split.
            const int customer = repayment->value(QStringLiteral("customerId")).toString().section(QLatin1Char('_'), 1).toInt() - 1;
            if (customer % 7 == j && isCashRepayment(*repayment)
                && run.date(micros(repayment->value(QStringLiteral("createdAt")))) == today)
                r.repayments += repayment->value(QStringLiteral("amount")).toDouble();
        }
        // With only six expenses, i % 7 is i itself, so register j takes expense j if it was paid
        // in cash, and register 6 takes none.
        for (int i = 0; i < 6; ++i) {
            const QVariantMap* expense = run.find(kExpenses, id(kExpenses, i));
            if (i % 7 == j && expense->value(QStringLiteral("paymentMethod")).toString() == QLatin1String("cash"))
                r.expenses += expense->value(QStringLiteral("amount")).toDouble();
        }
        r.depositShare = 0.3;
        r.depositReason = QStringLiteral("Cash deposited to the restaurant bank account");
        r.openingBalance = 1000.0 + 250.0 * j;
        const Reconciled reconciled = reconcile(r, {run.now(), run.now(), run.now(), run.now()});
        // Cashiers 5 and 6 have finished their shift. The other five registers are still open,
        // with no closing time or name and a closing balance of 0.
        const bool closed = j >= 5;
        // Positions start at 100 because putClosedRegister fills 0 to 99.
        run.put(QStringLiteral("cashRegisters"), 100 + j,
                {
                    {QStringLiteral("staffId"), cashierId},
                    {QStringLiteral("staffName"), staffName(r.cashier)},
                    {QStringLiteral("date"), today},
                    {QStringLiteral("openedAt"), SeedRun::ts(run.today())},
                    {QStringLiteral("closedAt"), closed ? SeedRun::ts(run.now()) : null()},
                    {QStringLiteral("openingBalance"), real(r.openingBalance)},
                    {QStringLiteral("closingBalance"), real(closed ? reconciled.expected : 0.0)},
                    {QStringLiteral("expectedBalance"), real(reconciled.expected)},
                    {QStringLiteral("variance"), real(0.0)},
                    {QStringLiteral("movements"), reconciled.movements},
                    {QStringLiteral("closedByName"), closed ? QVariant(staffName(r.cashier)) : null()},
                    {QStringLiteral("notes"), closed ? QStringLiteral("Morning cashier shift reconciled")
                                                     : QStringLiteral("Current cashier shift")},
                });
    }
}

}  // namespace DemoSeed
