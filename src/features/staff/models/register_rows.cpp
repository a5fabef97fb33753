/*
 * Turns cash register records and their movements into display text: list rows, labelled lines for
 * cards and an editor's preview. Stored sums come worked out from RegisterFigures, while variance
 * and the preview's expected balance are subtracted here, and amounts become text through
 * currency. A register counts as closed once closedAt is set, whatever its closing balance says.
 * The functions keep no state and build new values from their arguments.
 */
#include "features/staff/models/register_rows.h"

#include "core/utils/validators.h"
#include "features/staff/models/register_figures.h"

#include <QLocale>

using RegisterFigures::currency;

QList<MovementRow> MovementRow::of(const QList<CashMovement>& movements)
{
    QList<MovementRow> rows;
    rows.reserve(movements.size());
    for (qsizetype i = 0; i < movements.size(); ++i) {
        const CashMovement& m = movements.at(i);
        MovementRow row;
        // The position serves as the id, counted from "0", so it names a movement only within this
        // same list; a movement inserted earlier shifts the ids after it.
        row.id = QString::number(i);
        row.timeText = RegisterText::dayAndTime(m.timestamp);
        row.reason = m.reason;
        row.inflow = m.isInflow;
        row.typeText = m.isInflow ? QStringLiteral("Cash in") : QStringLiteral("Expense");
        // The sign follows the direction alone, so an expense of 120 reads "-Rs. 120.00".
        row.amountText = (m.isInflow ? QStringLiteral("+") : QStringLiteral("-")) + currency(m.amount);
        rows.append(row);
    }
    return rows;
}

namespace RegisterText {

QString day(const Timestamp& moment)
{
    // The fixed English locale keeps month names the same whatever language the device uses.
    return QLocale(QLocale::English).toString(moment.toDateTime().date(), QStringLiteral("dd MMM yyyy"));
}

QString dayAndTime(const Timestamp& moment)
{
    // AP switches hh to the 12-hour clock, so 14:05 reads "02:05 PM".
    return QLocale(QLocale::English).toString(moment.toDateTime(), QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

QString staffName(const CashRegisterModel& reg, const QList<StaffModel>& staff, const QString& pageName)
{
    // Trimming only tests for blankness here: the stored name is returned with its spaces, unlike
    // the page name below.
    if (!reg.staffName.trimmed().isEmpty())
        return reg.staffName;
    if (!pageName.trimmed().isEmpty())
        return pageName.trimmed();
    // A record of the right id but with a blank name does not end the search.
    for (const StaffModel& member : staff) {
        if (member.id == reg.staffId && !member.name.trimmed().isEmpty())
            return member.name;
    }
    return QStringLiteral("Not assigned");
}

RegisterRow row(const CashRegisterModel& reg, const QList<StaffModel>& staff)
{
    RegisterRow row;
    row.id = reg.id;
    // No page name is passed, so only the stored name and the staff list can supply one.
    row.staffName = staffName(reg, staff);
    // The counter figure is the balance worked out from the record, even when the register is
    // closed and has a closing balance.
    row.detailText = QStringLiteral("Date: ") + day(reg.openedAt) + QStringLiteral("\nCounter: ")
                     + currency(RegisterFigures::counterBalance(reg));
    row.open = !reg.closedAt.has_value();
    return row;
}

QList<RegisterLine> recordLines(const CashRegisterModel& reg)
{
    const bool closed = reg.closedAt.has_value();
    // Variance is closing minus expected: 1150 in the drawer against 1180 expected gives -30, a
    // shortage.
    const double expected = RegisterFigures::counterBalance(reg);
    QList<RegisterLine> lines{
        {QStringLiteral("Opening balance"), currency(reg.openingBalance)},
        {QStringLiteral("Cash in"), currency(RegisterFigures::cashIn(reg))},
        {QStringLiteral("Expenses"), currency(RegisterFigures::expenses(reg))},
        {QStringLiteral("Expected balance"), currency(expected)},
        {QStringLiteral("Closing balance"), closed ? currency(reg.closingBalance) : QStringLiteral("Open")},
        {QStringLiteral("Variance"), closed ? currency(reg.closingBalance - expected) : QStringLiteral("Not closed")},
    };
    // A missing name and a blank one both end up empty here, so neither adds a line.
    const QString by = reg.closedByName.value_or(QString()).trimmed();
    if (!by.isEmpty())
        lines.append({QStringLiteral("Closed by"), by});
    const QString notes = reg.notes.value_or(QString()).trimmed();
    if (!notes.isEmpty())
        lines.append({QStringLiteral("Notes"), notes});
    return lines;
}

QList<RegisterLine> summaryLines(const std::optional<CashRegisterModel>& reg)
{
    if (!reg) {
        // The labels and their order match those of a real register below, so the card keeps its
        // shape when there is none.
        const QString none = currency(0);
        return {{QStringLiteral("Opening balance"), none},   {QStringLiteral("Closing balance"), none},
                {QStringLiteral("Expenses"), none},          {QStringLiteral("Cash in"), none},
                {QStringLiteral("Total counter balance"), none}, {QStringLiteral("Variance"), QStringLiteral("Not closed")}};
    }
    const bool closed = reg->closedAt.has_value();
    const double counter = RegisterFigures::counterBalance(*reg);
    // The closing balance is shown as stored even while the register is open, unlike in
    // recordLines; only the variance waits for closing.
    return {{QStringLiteral("Opening balance"), currency(reg->openingBalance)},
            {QStringLiteral("Closing balance"), currency(reg->closingBalance)},
            {QStringLiteral("Expenses"), currency(RegisterFigures::expenses(*reg))},
            {QStringLiteral("Cash in"), currency(RegisterFigures::cashIn(*reg))},
            {QStringLiteral("Total counter balance"), currency(counter)},
            {QStringLiteral("Variance"), closed ? currency(reg->closingBalance - counter) : QStringLiteral("Not closed")}};
}

QStringList preview(const QString& opening, const QString& closing, const QString& cashIn, const QString& expenses)
{
    // A field that cannot be read counts as 0, so the preview stays complete while someone is
    // typing. Opening 1000, cash in 300 and expenses 120 give 1180 expected; closing 1150 then
    // shows a variance of -30.
    const auto read = [](const QString& text) { return Validators::readDecimal(text).value_or(0); };
    const double in = read(cashIn);
    const double out = read(expenses);
    const double expected = read(opening) + in - out;
    return {QStringLiteral("Cash in: ") + currency(in), QStringLiteral("Expenses: ") + currency(out),
            QStringLiteral("Expected: ") + currency(expected),
            QStringLiteral("Variance: ") + currency(read(closing) - expected)};
}

}  // namespace RegisterText
