/*
 * Feeds fixed inputs to the ledger's text helpers and compares the results with literal expected
 * strings, character for character. Most checks are table driven: a slot ending in _data fills
 * named columns, and Qt Test runs the slot of the same name once per row, fetching the columns by
 * those names. The cases share a fixed local time and a small customer builder, so nothing depends
 * on the day the test runs. They keep no state between them and can run in whatever order or
 * singly.
 */
#include "core/utils/chat_links.h"
#include "core/widgets/currency_input.h"
#include "features/khata/screens/ledger_rows.h"
#include "features/khata/screens/ledger_texts.h"
#include "support/fake_clock.h"

#include <QTest>

namespace {

// Dates in the expectations are counted back from this moment: 30 days earlier is 3 February and
// 45 days earlier is 19 January. Moving it means working those texts out again, along with the
// report's "Generated" line.
const QDateTime now(QDate(2026, 3, 5), QTime(9, 7));

// A positive balance is money the customer owes, a negative one is money paid in advance. The last
// transaction time is left unset, and a case that needs one sets it on the returned copy.
CustomerModel customerOwing(const QString& name, double balance, const QString& phone = "9876543210")
{
    CustomerModel customer;
    customer.id = name.toLower();
    customer.name = name;
    customer.phone = phone;
    customer.balance = balance;
    return customer;
}

}  // namespace

// The ledger's texts: initials and avatar colours, last activity by whole days, the amount
// fields' filter, the balance reminder in its two forms and the report, and the addresses the
// chats and calls are opened at.
class TestLedgerTexts : public QObject
{
    Q_OBJECT

private slots:
    // Two or more words give the first letters of the first two; a single word gives its first two
    // letters, or its one letter. Empty pieces between spaces don't count as words, and a name
    // with no letters left gives a question mark.
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << "tea stall" << "TS";
        QTest::newRow("empty word between") << "Tea  Stall" << "TS";
        QTest::newRow("three words") << "Ram Lal Sharma" << "RL";
        QTest::newRow("one word") << "Cafe" << "CA";
        QTest::newRow("one letter") << "x" << "X";
        QTest::newRow("spaces around one word") << "  Cafe  " << "CA";
        QTest::newRow("spaces only") << "   " << "?";
        QTest::newRow("empty") << "" << "?";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(LedgerTexts::initials(name), initials);
    }

    // The index is the character code of the first letter modulo 6, so names sharing a first
    // letter share a colour. Case is not folded: "Asha" gives 65 % 6 = 5, while "asha" gives 97 %
    // 6 = 1. An empty name takes index 0.
    void avatarColours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("A is 65") << "Asha" << 5;
        QTest::newRow("same first letter") << "Arjun" << 5;
        QTest::newRow("a is 97") << "asha" << 1;
        // The lower-case t is what counts here: 116 % 6 is 2, where a capital T would give 84 % 6
        // = 0.
        QTest::newRow("T is 84") << "tea stall" << 116 % 6;
        QTest::newRow("C is 67") << "Cafe" << 1;
        QTest::newRow("one letter, x is 120") << "x" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void avatarColours()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QCOMPARE(LedgerTexts::avatarIndex(name), index);
    }

    // The rows sit on both sides of each change of wording. Weeks are whole sevens rounded down,
    // so 13 days is still 1 week and 29 days is 4; from 30 days on the text is the date itself.
    void lastActivity_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "Today";
        QTest::newRow("1") << 1 << "Yesterday";
        QTest::newRow("6") << 6 << "6 days ago";
        QTest::newRow("7") << 7 << "1 week ago";
        QTest::newRow("13") << 13 << "1 week ago";
        QTest::newRow("14") << 14 << "2 weeks ago";
        QTest::newRow("29") << 29 << "4 weeks ago";
        QTest::newRow("30") << 30 << "Feb 03";
    }
    void lastActivity()
    {
        QFETCH(int, days);
        QFETCH(QString, text);
        const Timestamp last = Timestamp::fromDateTime(now.addDays(-days));
        QCOMPARE(LedgerTexts::lastActivity(last, now), text);
        // A customer without transactions has no day to count from and gets a text of its own.
        QCOMPARE(LedgerTexts::lastActivity(std::nullopt, now), QString("No activity"));
    }

    // One customer, 45 days without activity, is taken through three balances, so the balance
    // alone decides whether that age makes the card overdue.
    void aSettledCardIsNeverOverdue()
    {
        FakeClock clock{Timestamp::fromDateTime(now)};
        CustomerModel late = customerOwing("Asha", 0);
        late.lastTransactionAt = Timestamp::fromDateTime(now.addDays(-45));
        const CustomerRow settled = CustomerRow::of(late, false, clock);
        QCOMPARE(settled.dueText, QString("₹0"));
        QCOMPARE(settled.lastText, QString("Settled"));
        QVERIFY(!settled.overdue);
        // Money paid in advance is shown without its sign, and such a customer neither owes nor is
        // overdue.
        late.balance = -100;
        const CustomerRow ahead = CustomerRow::of(late, false, clock);
        QCOMPARE(ahead.dueText, QString("Advance ₹100"));
        QVERIFY(!ahead.owes && !ahead.overdue);
        late.balance = 250;
        // The second argument is what the row reports as unsent; the two rows above pass false.
        const CustomerRow owing = CustomerRow::of(late, true, clock);
        QVERIFY(owing.overdue);
        QVERIFY(owing.unsent);
        QCOMPARE(owing.dueText, QString("₹250"));
        QCOMPARE(owing.lastText, QString("Last: Jan 19"));
        QCOMPARE(owing.phoneText, QString("+91 98765 43210"));
    }

    // Amounts are rounded to whole rupees, 1500.6 becoming 1,501. The sign is judged after
    // rounding: -0.4 rounds to zero and reads as settled, not as an advance of ₹0.
    void balances_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("text");
        QTest::newRow("owed") << 1500.6 << "₹1,501";
        QTest::newRow("settled") << 0.0 << "₹0";
        QTest::newRow("paid ahead") << -300.0 << "Advance ₹300";
        QTest::newRow("less than half a rupee ahead") << -0.4 << "₹0";
    }
    void balances()
    {
        QFETCH(double, balance);
        QFETCH(QString, text);
        QCOMPARE(LedgerTexts::balanceText(balance), text);
    }

    // What is kept is the longest beginning of the text that is still an amount: digits, then at
    // most one point and two decimals. The third decimal is cut, not rounded. A lone trailing
    // point stays, since the user may be about to type the decimals.
    void amountFields_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("three decimals") << "12.345" << "12.34";
        QTest::newRow("letters") << "abc" << "";
        QTest::newRow("a leading point") << ".5" << "";
        QTest::newRow("a trailing point") << "12." << "12.";
        QTest::newRow("letters after digits") << "150rs" << "150";
        QTest::newRow("a second point") << "1.2.3" << "1.2";
    }
    void amountFields()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(CurrencyInput::leadingAmount(typed), kept);
    }

    void reminder_data()
    {
        QTest::addColumn<QString>("upiId");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("message");
        // The rule is 14 heavy line characters, written by code point because it looks much like
        // the lighter rule the report uses.
        const QString rule(14, QChar(0x2501));
        // Builds the long form from the parts that differ between rows. The masked id goes into
        // the readable text, while the payment page's address carries the full id, as the payment
        // could not be made out to a masked one.
        const auto upiForm = [&](const QString& masked, const QString& page, const QString& shop) {
            return "Hi Asha,\n\nYou have a pending balance of *Rs 1501*.\n\nPay via UPI:\n" + rule + "\nUPI ID: *" + masked +
                   "*\nAmount: *Rs 1501*\n" + rule + "\n\nClick here to pay:\n" + page + "\n\nThank you\n— " + shop;
        };
        // Masking keeps the first two characters before the @ and stars the others one for one, so
        // an id with two characters there has nothing to hide.
        QTest::newRow("two before @: unmasked")
            << "ab@okaxis" << "Tea Stall"
            << upiForm("ab@okaxis", "https://pay.example/pay?pa=ab%40okaxis&am=1501&pn=Tea%20Stall&tn=Payment%20to%20Tea%20Stall",
                       "Tea Stall");
        QTest::newRow("three before @: one star")
            << "abc@okaxis" << "Tea Stall"
            << upiForm("ab*@okaxis",
                       "https://pay.example/pay?pa=abc%40okaxis&am=1501&pn=Tea%20Stall&tn=Payment%20to%20Tea%20Stall",
                       "Tea Stall");
        QTest::newRow("six before @: four stars")
            << "abcdef@ybl" << "Tea Stall"
            << upiForm("ab****@ybl",
                       "https://pay.example/pay?pa=abcdef%40ybl&am=1501&pn=Tea%20Stall&tn=Payment%20to%20Tea%20Stall",
                       "Tea Stall");
        QTest::newRow("no shop name: Store")
            << "abcdef@ybl" << ""
            << upiForm("ab****@ybl", "https://pay.example/pay?pa=abcdef%40ybl&am=1501&pn=Store&tn=Payment%20to%20Store",
                       "Store");
        // Without a usable UPI id the message has no payment block, no link and no shop name.
        const QString shortForm =
            "Hi Asha,\n\nYou have a pending balance of *Rs 1501*.\nPlease pay at your earliest convenience.\n\nThank you";
        QTest::newRow("no UPI id: short form") << "" << "Tea Stall" << shortForm;
        // The hyphen after the @ makes this id invalid, and the message falls back just as it does
        // for an empty one.
        QTest::newRow("an invalid UPI id: short form") << "ab@ok-axis" << "Tea Stall" << shortForm;
    }
    void reminder()
    {
        QFETCH(QString, upiId);
        QFETCH(QString, shop);
        QFETCH(QString, message);
        // The balance of 1500.6 reaches the message as 1501, without a thousands separator, both
        // in the text and in the link's am value.
        QCOMPARE(LedgerTexts::reminder(customerOwing("Asha", 1500.6), {upiId, shop, "https://pay.example"}), message);
    }

    void report()
    {
        CustomerModel asha = customerOwing("Asha", 1500);
        asha.lastTransactionAt = Timestamp::fromDateTime(QDateTime(QDate(2026, 2, 28), QTime(18, 0)));
        const CustomerModel ravi = customerOwing("Ravi", 250.4, "9000000001");
        // Placed between the two owing customers in the call below, this one must be left out
        // without leaving a gap in the numbering: Ravi is still number 2.
        const CustomerModel advance = customerOwing("Meena", -300);
        KhataStats stats;
        stats.totalOutstanding = 1750.4;
        stats.collectedToday = 120;
        stats.totalCustomers = 3;
        stats.customersWithDue = 2;
        const QString equals(50, '=');
        const QString rule(50, QChar(0x2500));
        // Ravi has no last transaction, so his entry lacks that line altogether. The heading's
        // date is unpadded, 5/3/2026, while the activity date is padded, 28/02/2026.
        const QString expected = equals + "\n          KHATA REPORT - CUSTOMER LEDGER\n" + equals +
                                 "\nGenerated: 5/3/2026 9:07\n\n" + rule + "\nSUMMARY\n" + rule +
                                 "\nTotal Outstanding:   ₹1,750\nCustomers with Due:  2\nActive Customers:    3\n"
                                 "Collected Today:     ₹120\n\n" +
                                 rule + "\nCUSTOMERS WITH PENDING BALANCE\n" + rule +
                                 "\n\n1. Asha\n   Phone: 9876543210\n   Balance Due: ₹1,500\n   Last Activity: 28/02/2026\n\n"
                                 "2. Ravi\n   Phone: 9000000001\n   Balance Due: ₹250\n\n" +
                                 equals + "\nGenerated by Quelmo Direvoridav\n" + equals + "\n";
        QCOMPARE(LedgerTexts::report({asha, advance, ravi}, stats, now), expected);
        // Nobody owing: no customer section.
        QVERIFY(!LedgerTexts::report({advance}, stats, now).contains("PENDING"));
    }

    void chatAndCallAddresses_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<QString>("expected");
        // Everything but digits is dropped from the phone, but the letters and signs after it must
        // not become a second query parameter. In the message the & is encoded as %26 for the same
        // reason, and ₹ as its three UTF-8 bytes.
        QTest::newRow("click-to-chat, digits only")
            << ChatLinks::whatsAppWeb("https://wa.me", "91 98765-43210&text=x", "Pay ₹5 & go")
            << "https://wa.me/919876543210?text=Pay%20%E2%82%B95%20%26%20go";
        QTest::newRow("click-to-chat without a message") << ChatLinks::whatsAppWeb("https://chat.example", "919876543210")
                                                         << "https://chat.example/919876543210";
        QTest::newRow("the WhatsApp program") << ChatLinks::whatsAppApp("91 98765 43210", "Hi\nAsha")
                                              << "whatsapp://send?phone=919876543210&text=Hi%0AAsha";
        // A leading plus survives, and a stored phone without a country code is dialled as it is,
        // with none added.
        QTest::newRow("dialler with the country") << ChatLinks::dialler("+919876543210") << "tel:+919876543210";
        QTest::newRow("dialler, stored phone") << ChatLinks::dialler("98765 43210;x") << "tel:9876543210";
    }
    void chatAndCallAddresses()
    {
        QFETCH(QUrl, address);
        QFETCH(QString, expected);
        QVERIFY(address.isValid());
        // Fully encoded output is needed because the default form of QUrl::toString decodes
        // sequences such as %20, which would hide a wrong encoding.
        QCOMPARE(address.toString(QUrl::FullyEncoded), expected);
    }
};

// The texts need no window, so the test runs on a core application without a display. The moc
// include that follows is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLedgerTexts)
#include "tst_ledger_texts.moc"
