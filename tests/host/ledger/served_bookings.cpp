/*
 * Books a seeded mix of credit, payments, sales, redemptions, collections, reversals and
 * corrections for three customers, with at most one deletion, and prints how each ended. A timer
 * drives it: each tick takes the next steps, draws a kind for each and hands the service call to
 * one shared coroutine, which sends it and reports. Beside the calls runs a local picture of the
 * guests' points, open credit bills and reversible bills. What a booking uses up is taken from
 * that picture before sending; what it gains is added once the answer is in.
 */
#include "served_bookings.h"

#include "app/app_context.h"
#include "core/modules/service_set.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "domain/loyalty/credit_collection_rules.h"
#include "domain/loyalty/loyalty_reversal_rules.h"
#include "domain/loyalty/reward_bill_rules.h"
#include "features/billing/cart_lines.h"
#include "features/khata/services/khata_service.h"
#include "features/khata/services/loyalty_service.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    // Flushed line by line, as output still buffered would be lost when the process is killed.
    std::fflush(stdout);
}

bool isRefusal(const QString& message)
{
    // The whole text has to match, so a message with anything added to it counts as a failure.
    return message == RewardBillRules::notEligible || message == CreditCollectionRules::overRemaining
           || message == LoyaltyReversalRules::nothingToReverse;
}

// At most this many bookings on their way at once, so that collections, redemptions and reversals
// find the sales they act on confirmed.
constexpr int inFlight = 16;

double rupees(qint64 paise)
{
    return double(paise) / 100;
}

}  // namespace

namespace {

// Sends the call (twice when `repeat`, as after a lost answer), counting it busy on its
// customer meanwhile, then settles the writer's picture of the store and says the outcome.
QCoro::Task<> run(std::function<int&()> busy, QString kind, QString key, QString guest,
                  std::function<QCoro::Task<>()> call, bool repeat, std::function<void(bool)> settle)
{
    // The guest is looked up anew on each use, so no reference into the map is held across the
    // wait. The count rises before the first suspension, so the next tick already sees it.
    ++busy();
    QString failure;
    // The second send starts only after the first succeeded; a failure of either one makes the
    // whole booking a failure.
    for (int send = 0; send < (repeat ? 2 : 1) && failure.isEmpty(); ++send) {
        try {
            // The callable is a by-value parameter, so what it captured stays alive in this
            // coroutine's frame until the task ends.
            QCoro::Task<> task = call();
            co_await std::move(task);
        } catch (...) {
            failure = errorText(std::current_exception());
        }
    }
    --busy();
    if (settle)
        settle(failure.isEmpty());
    // A done line ends with the guest, a refused or failed one with the message instead.
    if (failure.isEmpty())
        say(QStringLiteral("done %1 %2 %3").arg(kind, key, guest));
    else
        say(QStringLiteral("%1 %2 %3 %4").arg(isRefusal(failure) ? "refused" : "failed", kind, key, failure));
}

}  // namespace

qint64 ServedBookings::rupeesPaise(int from, int to)
{
    // The upper bound is exclusive: (1, 2000) gives 100 to 199999 paise, that is 1.00 to 1999.99
    // rupees.
    return m_random.bounded(from * 100, to * 100);
}

void ServedBookings::start()
{
    const KhataService& khata = m_context.services().get<const KhataService>();
    const LoyaltyService& loyalty = m_context.services().get<const LoyaltyService>();
    // Everything is passed as a parameter and nothing captured: the lambda object is gone after
    // this statement, while the coroutine's parameters live on in its frame.
    [](ServedBookings* self, const KhataService& khata, const LoyaltyService& loyalty) -> QCoro::Task<> {
        try {
            for (int i = 0; i < 3; ++i) {
                CustomerModel customer;
                customer.name = QStringLiteral("Guest %1-%2").arg(self->m_round).arg(i);
                // Round "3" and i = 1 give 9300000001; the round keeps the numbers of different
                // runs apart.
                customer.phone = QStringLiteral("9%1%2").arg(self->m_round).arg(i, 8, 10, QLatin1Char('0'));
                customer.balance = rupees(self->rupeesPaise(0, 500));
                const QString id = co_await khata.addCustomer(customer);
                LoyaltyEnrollment enrollment;
                enrollment.customerId = id;
                co_await loyalty.enroll(enrollment);
                // A guest enters the picture only once added and enrolled, and no booking starts
                // before all three are in.
                self->m_guests.insert(id, Guest{customer.name, customer.phone});
            }
        } catch (...) {
            // A failed setup leaves the timer unstarted, so nothing is booked after this line.
            say(QStringLiteral("failed setup - ") + errorText(std::current_exception()));
            co_return;
        }
        auto* timer = new QTimer(qApp);
        // The timer belongs to the application and holds a bare pointer, so this object must live
        // until the event loop ends.
        QObject::connect(timer, &QTimer::timeout, [self] { self->tick(); });
        timer->start(2);
    }(this, khata, loyalty);
}

void ServedBookings::tick()
{
    for (auto it = m_guests.begin(); it != m_guests.end(); ++it) {
        // The deletion waits until the leaving guest has no call on its way; bookOne has stopped
        // choosing that guest, so the count can only fall.
        if (!it->leaving || it->busy > 0 || m_deleted)
            continue;
        m_deleted = true;
        const QString guest = it.key();
        const KhataService& khata = m_context.services().get<const KhataService>();
        // Said before the call, so the output shows a deletion that was begun even when the
        // process dies before its outcome.
        say(QStringLiteral("deleting ") + guest);
        run([this, guest]() -> int& { return m_guests[guest].busy; }, "delete", QStringLiteral("r%1d").arg(m_round), guest,
            [&khata, guest] { return khata.deleteCustomer(guest); }, false, {});
    }
    int busy = 0;
    for (const Guest& guest : std::as_const(m_guests))
        busy += guest.busy;
    // The sum is not taken again in the loop, so i stands for the steps just started: with 14
    // busy, two more go out and the limit of 16 is reached.
    for (int i = 0; i < 3 && m_step < m_steps && busy + i < inFlight; ++i)
        bookOne(m_step++);
}

void ServedBookings::bookOne(int step)
{
    QStringList active;
    for (auto it = m_guests.cbegin(); it != m_guests.cend(); ++it)
        if (!it->leaving)
            active.append(it.key());
    // The list is never empty, as only one of the three guests is ever marked leaving.
    const QString guest = active.at(m_random.bounded(int(active.size())));
    const QString key = QStringLiteral("r%1s%2").arg(m_round).arg(step);
    const KhataService& khata = m_context.services().get<const KhataService>();
    const auto busy = [this, guest]() -> int& { return m_guests[guest].busy; };
    // Draws 0 to 11, so collecting, with three of the twelve values, is the most frequent kind.
    switch (m_random.bounded(12)) {
    case 0: {
        const double amount = rupees(rupeesPaise(1, 2000));
        run(busy, "credit", key, guest, [&khata, guest, key, amount] { return khata.addCredit(guest, key, amount); }, false, {});
        return;
    }
    case 1: {
        const double amount = rupees(rupeesPaise(1, 1500));
        run(busy, "payment", key, guest,
            [&khata, guest, key, amount] {
                return khata.recordPaymentAtomic(std::nullopt, std::nullopt, guest, key, QStringLiteral("cash"), amount);
            },
            false, {});
        return;
    }
    case 2:
        sale(guest, key, true, false);
        return;
    case 3:
        sale(guest, key, m_random.bounded(2) == 0, true);
        return;
    case 4:
        redeem(guest, key);
        return;
    case 5:
    case 6:
    case 7:
        collect(guest, key);
        return;
    case 8:
        reverse(guest, key);
        return;
    case 9:
        correct(guest, key);
        return;
    case 10:
        sale(guest, key, false, true);
        return;
    default:
        // Marking a guest uses up the step without a booking; tick deletes the guest later. Asking
        // for more than two active guests keeps a second one from leaving.
        if (!m_deleted && step > 20 && active.size() > 2)
            m_guests[guest].leaving = true;
        else
            sale(guest, key, true, m_random.bounded(2) == 0);
        return;
    }
}

void ServedBookings::sale(const QString& guest, const QString& key, bool credit, bool offer)
{
    BillModel bill;
    bill.id = key;
    // The step counter has already moved on, so step 0 gets bill number 2; each step still has its
    // own number.
    bill.billNumber = m_step + 1;
    const qint64 subtotal = rupeesPaise(offer ? 500 : 50, 3000);
    // The discount is the difference of whole paise, so the parts add up: a subtotal of 123456
    // gives a total of 111110 and a discount of 12346.
    const qint64 total = offer ? qRound64(double(subtotal) * 0.9) : subtotal;
    bill.items = {cartLine(QStringLiteral("p1"), rupees(subtotal), 1)};
    bill.subtotal = rupees(subtotal);
    bill.total = rupees(total);
    bill.customerId = guest;
    bill.customerName = m_guests.value(guest).name;
    bill.createdAt = m_context.clock().now();
    if (credit)
        bill.paymentMethod = PaymentMethod::udhar;
    if (offer) {
        bill.couponId = QStringLiteral("offer_10");
        bill.couponCode = QStringLiteral("TEN");
        bill.discount = rupees(subtotal - total);
    }
    const LoyaltyService& loyalty = m_context.services().get<const LoyaltyService>();
    const double creditAmount = credit ? bill.total : 0;
    // About one sale in four is sent twice under the same bill id, yet the picture below is
    // updated once.
    run([this, guest]() -> int& { return m_guests[guest].busy; }, credit ? "sale" : "cashsale", key, guest,
        [&loyalty, bill, creditAmount] { return loyalty.saveBill(bill, creditAmount); }, m_random.bounded(4) == 0,
        [this, guest, key, credit, total](bool booked) {
            if (!booked)
                return;
            // A credit sale brings no points yet; collect counts them when the bill is paid off.
            if (credit) {
                m_creditBills.append({key, guest, total, total});
                return;
            }
            // One point per full 100 rupees: 111110 paise give 11.
            m_guests[guest].points += total / 10000;
            m_reversible.insert(key, guest);
        });
}

void ServedBookings::redeem(const QString& guest, const QString& key)
{
    Guest& known = m_guests[guest];
    const qint64 subtotal = rupeesPaise(1000, 5000);
    // A point takes one rupee off, so this cap is a fifth of the subtotal: 250000 paise allow 500
    // points, worth 50000 paise.
    const qint64 most = std::min(known.points, subtotal / 500);
    if (most < 10) {
        sale(guest, key, false, true);
        return;
    }
    const qint64 points = m_random.bounded(10, int(most) + 1);
    // Taken off before sending, so that another redemption started meanwhile cannot spend the same
    // points.
    known.points -= points;
    BillModel bill;
    bill.id = key;
    bill.billNumber = m_step + 1;
    bill.items = {cartLine(QStringLiteral("p1"), rupees(subtotal), 1)};
    bill.subtotal = rupees(subtotal);
    bill.total = rupees(subtotal - points * 100);
    bill.customerId = guest;
    bill.customerName = known.name;
    bill.createdAt = m_context.clock().now();
    bill.loyaltyPoints = points;
    bill.loyaltyDiscount = double(points);
    const LoyaltyService& loyalty = m_context.services().get<const LoyaltyService>();
    const qint64 earned = (subtotal - points * 100) / 10000;
    run([this, guest]() -> int& { return m_guests[guest].busy; }, "cashsale", key, guest,
        [&loyalty, bill] { return loyalty.saveBill(bill); }, m_random.bounded(4) == 0,
        [this, guest, key, points, earned](bool booked) {
            // Success adds what the reduced bill earned, failure gives the spent points back. With
            // 40 points on 250000 paise, that is 24 or 40.
            m_guests[guest].points += booked ? earned : points;
            if (booked)
                m_reversible.insert(key, guest);
        });
}

void ServedBookings::collect(const QString& guest, const QString& key)
{
    qsizetype chosen = -1;
    // Takes the guest's first bill in the list with something left to pay, so older entries are
    // paid off before newer ones.
    for (qsizetype i = 0; i < m_creditBills.size() && chosen < 0; ++i)
        if (m_creditBills.at(i).guest == guest && m_creditBills.at(i).remainingPaise > 0)
            chosen = i;
    const KhataService& khata = m_context.services().get<const KhataService>();
    if (chosen < 0) {
        const double amount = rupees(rupeesPaise(1, 500));
        run([this, guest]() -> int& { return m_guests[guest].busy; }, "payment", key, guest,
            [&khata, guest, key, amount] {
                return khata.recordPaymentAtomic(std::nullopt, std::nullopt, guest, key, QStringLiteral("upi"), amount);
            },
            false, {});
        return;
    }
    CreditBill& bill = m_creditBills[chosen];
    // Half the draws pay the bill off; the others take from 1 paisa up to the whole remainder.
    const qint64 amount =
        m_random.bounded(2) == 0 ? bill.remainingPaise : m_random.bounded(qint64(1), bill.remainingPaise + 1);
    // Lowered before the answer, so a second collection on its way for this bill asks only for
    // what is left.
    bill.remainingPaise -= amount;
    const QString billId = bill.id;
    // Only the collection that brings the remainder to zero earns points, and it earns them on the
    // whole bill, not on its own amount.
    const qint64 earned = bill.remainingPaise == 0 ? bill.totalPaise / 10000 : 0;
    run([this, guest]() -> int& { return m_guests[guest].busy; }, "collect", key, guest,
        [&khata, billId, key, guest, amount] {
            return khata.recordPaymentAtomic(billId, key, guest, key, QStringLiteral("cash"), rupees(amount));
        },
        m_random.bounded(4) == 0,
        [this, billId, guest, amount, earned](bool booked) {
            // Found again by id, since the list may have grown during the wait and moved its
            // entries.
            for (CreditBill& open : m_creditBills)
                if (open.id == billId && !booked)
                    open.remainingPaise += amount;
            if (booked && earned > 0) {
                m_guests[guest].points += earned;
                m_reversible.insert(billId, guest);
            }
        });
}

void ServedBookings::reverse(const QString& guest, const QString& key)
{
    // Gives an empty id when the guest has no reversible bill, and the step becomes a credit sale.
    const QString billId = m_reversible.key(guest);
    if (billId.isEmpty()) {
        sale(guest, key, true, false);
        return;
    }
    // Removed before sending and not put back on failure, so a bill is not picked twice. The
    // guest's points in the picture stay as they were.
    m_reversible.remove(billId);
    const LoyaltyService& loyalty = m_context.services().get<const LoyaltyService>();
    // Reported under the id of the bill being reversed, not under this step's key.
    run([this, guest]() -> int& { return m_guests[guest].busy; }, "void", billId, guest,
        [&loyalty, billId] { return loyalty.voidRewards(billId, QStringLiteral("Guest returned the meal")); },
        m_random.bounded(4) == 0, {});
}

void ServedBookings::correct(const QString& guest, const QString& key)
{
    const Guest& known = m_guests.value(guest);
    CustomerModel edited;
    edited.id = guest;
    edited.name = known.name;
    edited.phone = known.phone;
    edited.address = key;
    // Both balances are drawn independently of what the guest really owes. The address carries the
    // key, which shows in the customer's record which correction wrote it.
    const double opened = rupees(rupeesPaise(0, 3000));
    edited.balance = rupees(rupeesPaise(0, 3000));
    const KhataService& khata = m_context.services().get<const KhataService>();
    run([this, guest]() -> int& { return m_guests[guest].busy; }, "correct", key, guest,
        [&khata, edited, opened] { return khata.updateCustomer(edited, opened); }, false, {});
}
