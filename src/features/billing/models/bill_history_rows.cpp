/*
 * Turns bills and expenses into ready-made display texts for the history list and for one bill's
 * details. Both kinds fill the same row type through shared helpers for dates and payment, and the
 * row's bill flag tells them apart.
 */
#include "features/billing/models/bill_history_rows.h"

#include "core/utils/formatters.h"

#include <QLocale>

namespace {

// A fixed locale keeps month names and AM/PM in English whatever the machine's language.
const QLocale english(QLocale::English, QLocale::UnitedStates);

QDateTime localOf(const Timestamp& moment)
{
    return moment.toDateTime().toLocalTime();
}

void setPayment(HistoryRecordRow& row, PaymentMethod method)
{
    row.paymentName = enumName(method);
    row.paymentLabel = enumLabel(method);
    row.paymentEmoji = enumEmoji(method);
}

// One local time in three forms: 5 March 2024, 14:07 becomes "Mar 05, 2024", "02:07 PM" and "05
// Mar, 14:07".
void setMoments(HistoryRecordRow& row, const Timestamp& createdAt)
{
    const QDateTime local = localOf(createdAt);
    row.dateText = english.toString(local, QStringLiteral("MMM dd, yyyy"));
    row.timeText = english.toString(local, QStringLiteral("hh:mm AP"));
    row.cardDateText = english.toString(local, QStringLiteral("dd MMM, HH:mm"));
}

}  // namespace

// Looks at the first two pieces between spaces, and an empty piece uses up a place: "anna maria
// lee" gives "AM", but " anna lee" gives "A". With no letters found the answer is "W".
QString BillHistoryRows::initials(const QString& name)
{
    const QStringList words = name.split(QLatin1Char(' '));
    QString letters;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i) {
        if (!words.at(i).isEmpty())
            letters += words.at(i).left(1).toUpper();
    }
    return letters.isEmpty() ? QStringLiteral("W") : letters;
}

int BillHistoryRows::avatarColour(const QString& name)
{
    // Our own hash, so a name keeps its colour across runs and builds.
    quint32 hash = 0;
    // Unsigned arithmetic wraps on long names, which is well defined. "AC" gives 65 * 31 + 67 =
    // 2082, and 2082 % 8 = 2; the result is from 0 to 7.
    for (const QChar c : name)
        hash = hash * 31 + c.unicode();
    return int(hash % 8);
}

QString BillHistoryRows::reference(const BillModel& bill)
{
    // Pads the number to at least four digits: bill 7 of 2024 is "#INV-2024-0007", while 12345
    // keeps all five. The year is that of the local creation date.
    return QStringLiteral("#INV-") + QString::number(localOf(bill.createdAt).date().year()) + QLatin1Char('-') +
           QStringLiteral("%1").arg(bill.billNumber, 4, 10, QLatin1Char('0'));
}

HistoryRecordRow HistoryRecordRow::of(const BillModel& bill, bool pending)
{
    HistoryRecordRow row;
    row.id = bill.id;
    row.bill = true;
    row.pending = pending;
    row.reference = BillHistoryRows::reference(bill);
    row.cardTitle = QLatin1Char('#') + QString::number(bill.billNumber);
    setMoments(row, bill.createdAt);
    // A missing name and an empty one are both treated as a walk-in guest.
    const QString guest = bill.customerName.value_or(QString());
    row.details = guest.isEmpty() ? BillHistoryRows::walkInGuest : guest;
    // Has no space in it, so initials() takes it as one word and gives "W".
    const QString avatarName = guest.isEmpty() ? QStringLiteral("Walk-in") : guest;
    row.initials = BillHistoryRows::initials(avatarName);
    row.avatarColour = BillHistoryRows::avatarColour(avatarName);
    row.amountText = QStringLiteral("+ ") + Formatters::currency(bill.total);
    row.cardAmountText = Formatters::currency(bill.total);
    setPayment(row, bill.paymentMethod);
    return row;
}

// Leaves initials and avatar colour at the row's defaults, as an expense has no guest.
HistoryRecordRow HistoryRecordRow::of(const ExpenseModel& expense, bool pending)
{
    HistoryRecordRow row;
    row.id = expense.id;
    row.bill = false;
    row.pending = pending;
    row.reference = enumEmoji(expense.category) + QLatin1Char(' ') + enumLabel(expense.category);
    row.cardTitle = enumLabel(expense.category);
    setMoments(row, expense.createdAt);
    const QString description = expense.description.value_or(QString());
    row.details = description.isEmpty() ? QStringLiteral("-") : description;
    row.amountText = QStringLiteral("- ") + Formatters::currency(expense.amount);
    row.cardAmountText = QStringLiteral("-") + Formatters::currency(expense.amount);
    setPayment(row, expense.paymentMethod);
    return row;
}

BillDetails BillDetails::of(const BillModel& bill)
{
    BillDetails details;
    details.id = bill.id;
    details.title = QStringLiteral("Bill #") + QString::number(bill.billNumber);
    const QString guest = bill.customerName.value_or(QString());
    details.guest = guest.isEmpty() ? BillHistoryRows::walkInGuest : guest;
    details.date = english.toString(localOf(bill.createdAt), QStringLiteral("dd MMM yyyy, HH:mm"));
    details.payment = enumLabel(bill.paymentMethod);
    for (const CartItem& item : bill.items) {
        BillDetailLine line;
        line.label = QString::number(item.quantity) + QStringLiteral(" x ") + item.name;
        // Three at 40 are charged as 120 on this line. The total below is the bill's own figure,
        // not a sum of the lines.
        line.amount = Formatters::currency(item.price * item.quantity);
        details.lines.append(QVariant::fromValue(line));
    }
    details.total = Formatters::currency(bill.total);
    return details;
}
