/*
 * Builds the wording of the ledger from plain values, without state of its own or any access to
 * services. The short texts serve the cards and panels; reminder() and report() assemble whole
 * messages, with masking and amounts done by the helpers. Times are passed in by the caller, so
 * the same input gives the same text within one time zone.
 */
#include "features/khata/screens/ledger_texts.h"

#include "core/utils/formatters.h"
#include "core/utils/upi_links.h"

#include <QLocale>
#include <QStringList>

namespace {
// Keeps month names in English whatever the device's language.
const QLocale english(QLocale::English, QLocale::UnitedStates);
}

QString LedgerTexts::initials(const QString& name)
{
    // Words are split at spaces only, and words after the second are ignored: "ram tea stall"
    // gives RT.
    const QStringList words = name.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() >= 2)
        return (words.at(0).left(1) + words.at(1).left(1)).toUpper();
    // Taken from the trimmed word: spaces around a name would show as blank initials.
    return words.isEmpty() ? QStringLiteral("?") : words.at(0).left(2).toUpper();
}

int LedgerTexts::avatarIndex(const QString& name)
{
    // "Asha" starts with 65, and 65 % 6 = 5; "asha" starts with 97 and gets 1. The case of the
    // first letter therefore matters, and the same name keeps its colour.
    return name.isEmpty() ? 0 : name.at(0).unicode() % paletteSize;
}

QString LedgerTexts::balanceText(double balance)
{
    if (balance >= 0)
        return Formatters::currency(balance);
    // The sign is turned before formatting, as "Advance" already says the direction: -300 reads
    // "Advance ₹300".
    const QString ahead = Formatters::currency(-balance);
    // Less than half a rupee ahead reads as nothing ahead.
    return ahead == QStringLiteral("₹0") ? ahead : QStringLiteral("Advance ") + ahead;
}

QString LedgerTexts::lastActivity(const std::optional<Timestamp>& last, const QDateTime& now)
{
    if (!last)
        return QStringLiteral("No activity");
    // Counts whole spans of 24 hours, not calendar days: an entry from 23:00 still reads "Today"
    // at 01:00, and one 47 hours old reads "Yesterday". A time ahead of now gives zero or less and
    // reads "Today" as well.
    const qint64 days = (now.toMSecsSinceEpoch() - last->millisecondsSinceEpoch()) / (24 * 3600 * 1000LL);
    if (days <= 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    if (days < 7)
        return QString::number(days) + QStringLiteral(" days ago");
    // Whole weeks, rounded down: 13 days give "1 week ago", 14 give "2 weeks ago" and 29 give "4
    // weeks ago".
    if (days < 30)
        return QString::number(days / 7) + QStringLiteral(" week") + (days >= 14 ? QStringLiteral("s") : QString()) +
               QStringLiteral(" ago");
    return english.toString(last->toDateTime(), QStringLiteral("MMM dd"));
}

QString LedgerTexts::maskedUpiId(const QString& upiId)
{
    const qsizetype at = upiId.indexOf(QLatin1Char('@'));
    // With only two characters before "@" there is nothing to hide. This test also catches -1, the
    // result when there is no "@", before it is used as a length below.
    if (!UpiLinks::isValidId(upiId) || at < 3)
        return upiId;
    // One star for each hidden character: "rahul@upi" has "@" at 5, so "ra", three stars and
    // "@upi" remain.
    return upiId.left(2) + QString(at - 2, QLatin1Char('*')) + upiId.mid(at);
}

QString LedgerTexts::reminder(const CustomerModel& customer, const ReminderSetup& setup)
{
    const QString amount = UpiLinks::wholeRupees(customer.balance);
    // The asterisk opened before "Rs" is closed by the first character of what either branch below
    // appends; changing one side alone leaves it unpaired.
    const QString opening = QStringLiteral("Hi ") + customer.name +
                            QStringLiteral(",\n\nYou have a pending balance of *Rs ") + amount;
    if (!UpiLinks::isValidId(setup.upiId))
        return opening + QStringLiteral("*.\nPlease pay at your earliest convenience.\n\nThank you");
    const QString shop = setup.shopName.isEmpty() ? QStringLiteral("Store") : setup.shopName;
    const QString rule(14, QChar(0x2501));
    // The link is given the full id and the exact balance, since the payment depends on them; only
    // the visible text shows the masked id.
    const QString page = UpiLinks::paymentPage(setup.webAppHost, shop, setup.upiId, customer.balance,
                                               QStringLiteral("Payment to ") + shop);
    return opening + QStringLiteral("*.\n\nPay via UPI:\n") + rule + QStringLiteral("\nUPI ID: *") +
           maskedUpiId(setup.upiId) + QStringLiteral("*\nAmount: *Rs ") + amount + QStringLiteral("*\n") + rule +
           QStringLiteral("\n\nClick here to pay:\n") + page + QStringLiteral("\n\nThank you\n— ") + shop;
}

QString LedgerTexts::report(const QList<CustomerModel>& sorted, const KhataStats& stats, const QDateTime& now)
{
    const QString equals(50, QLatin1Char('='));
    const QString rule(50, QChar(0x2500));
    const QDateTime local = now.toLocalTime();
    // Only the minutes are padded, giving for example "5/3/2026 9:05". The labels of the summary
    // carry their own spaces so that the figures line up in a fixed-width font.
    QStringList lines{equals,
                      QStringLiteral("          KHATA REPORT - CUSTOMER LEDGER"),
                      equals,
                      QStringLiteral("Generated: %1/%2/%3 %4:%5")
                          .arg(local.date().day())
                          .arg(local.date().month())
                          .arg(local.date().year())
                          .arg(local.time().hour())
                          .arg(local.time().minute(), 2, 10, QLatin1Char('0')),
                      QString(),
                      rule,
                      QStringLiteral("SUMMARY"),
                      rule,
                      QStringLiteral("Total Outstanding:   ") + Formatters::currency(stats.totalOutstanding),
                      QStringLiteral("Customers with Due:  ") + QString::number(stats.customersWithDue),
                      QStringLiteral("Active Customers:    ") + QString::number(stats.totalCustomers),
                      QStringLiteral("Collected Today:     ") + Formatters::currency(stats.collectedToday),
                      QString()};
    QList<CustomerModel> owing;
    // Settled customers and those who paid ahead are left out, and the order of the sorted list is
    // kept.
    for (const CustomerModel& customer : sorted)
        if (customer.balance > 0)
            owing.append(customer);
    // When nobody owes, the whole section goes, heading included, and the report ends after the
    // summary.
    if (!owing.isEmpty()) {
        lines << rule << QStringLiteral("CUSTOMERS WITH PENDING BALANCE") << rule << QString();
        for (qsizetype i = 0; i < owing.size(); ++i) {
            const CustomerModel& customer = owing.at(i);
            lines << QString::number(i + 1) + QStringLiteral(". ") + customer.name
                  << QStringLiteral("   Phone: ") + customer.phone
                  << QStringLiteral("   Balance Due: ") + Formatters::currency(customer.balance);
            // A customer without any entry gets no activity line rather than an empty date.
            if (customer.lastTransactionAt)
                lines << QStringLiteral("   Last Activity: ") +
                             customer.lastTransactionAt->toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
            lines << QString();
        }
    }
    lines << equals << QStringLiteral("Generated by Quelmo Direvoridav") << equals;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
