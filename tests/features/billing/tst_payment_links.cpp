/*
 * Pins the exact text of UPI links, payment page addresses and WhatsApp messages, and which UPI
 * ids pass as valid. The functions under test are static and the tests keep no state, so each data
 * row stands alone. Whole strings are compared, so the order of the pairs counts as much as their
 * values. The message case brings the parts together, as its text can contain a payment page
 * address built from the same setup.
 */
#include "features/billing/services/payment_link_service.h"

#include <QTest>

// The UPI intent and the hosted payment page: which pairs appear, how amounts are written and
// how values are encoded.
class TestPaymentLinks : public QObject
{
    Q_OBJECT

private slots:
    void upiDeepLink_data()
    {
        QTest::addColumn<QString>("payee");
        QTest::addColumn<QString>("upiId");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("link");

        // The pairs keep a fixed order: pa, cu, am, pn, tn. An empty payee or note drops its pair,
        // and 250.5 is written out as 250.50.
        QTest::newRow("two decimals") << "Spice Route" << "shop@okaxis" << 250.5 << ""
                                      << "upi://pay?pa=shop%40okaxis&cu=INR&am=250.50&pn=Spice%20Route";
        QTest::newRow("whole amount") << "" << "shop@okaxis" << 99.0 << ""
                                      << "upi://pay?pa=shop%40okaxis&cu=INR&am=99.00";
        // Zero or less leaves the am pair out instead of writing am=0.00.
        QTest::newRow("no am at zero") << "Cafe" << "shop@okaxis" << 0.0 << ""
                                       << "upi://pay?pa=shop%40okaxis&cu=INR&pn=Cafe";
        QTest::newRow("no am below zero") << "Cafe" << "shop@okaxis" << -5.0 << ""
                                          << "upi://pay?pa=shop%40okaxis&cu=INR&pn=Cafe";
        QTest::newRow("note encoded") << "A&B" << "a.b-c@ybl" << 10.0 << "Bill #7 = paid?"
                                      << "upi://pay?pa=a.b-c%40ybl&cu=INR&am=10.00&pn=A%26B&tn=Bill%20%237%20%3D%20paid%3F";
        // Parentheses, the exclamation mark and the apostrophe stay as they are, while a space
        // becomes %20 and not a plus sign.
        QTest::newRow("unreserved left alone") << "Tea (hot)!" << "x@y" << 1.0 << "it's"
                                               << "upi://pay?pa=x%40y&cu=INR&am=1.00&pn=Tea%20(hot)!&tn=it's";
        // Each of the three characters takes three bytes in UTF-8, hence nine escapes.
        QTest::newRow("non-ascii") << "चाय" << "x@y" << 1.0 << ""
                                   << "upi://pay?pa=x%40y&cu=INR&am=1.00&pn=%E0%A4%9A%E0%A4%BE%E0%A4%AF";
    }

    void upiDeepLink()
    {
        QFETCH(QString, payee);
        QFETCH(QString, upiId);
        QFETCH(double, amount);
        QFETCH(QString, note);
        QFETCH(QString, link);
        QCOMPARE(PaymentLinkService::generateUpiDeepLink(payee, upiId, amount, note), link);
    }

    void paymentPage_data()
    {
        QTest::addColumn<QString>("payee");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("link");

        // Unlike the deep link, the page gets whole rupees and no cu pair: 250.5 becomes 251 and
        // 999.4 becomes 999.
        QTest::newRow("rounded up at the half") << "Spice Route" << 250.5 << "Payment to Spice Route"
                                                << "https://pay.example/pay?pa=shop%40okaxis&am=251&pn=Spice%20Route"
                                                   "&tn=Payment%20to%20Spice%20Route";
        QTest::newRow("rounded down") << "" << 999.4 << "" << "https://pay.example/pay?pa=shop%40okaxis&am=999";
        QTest::newRow("no amount at zero") << "Cafe" << 0.0 << "" << "https://pay.example/pay?pa=shop%40okaxis&pn=Cafe";
    }

    void paymentPage()
    {
        QFETCH(QString, payee);
        QFETCH(double, amount);
        QFETCH(QString, note);
        QFETCH(QString, link);
        QCOMPARE(PaymentLinkService::generatePaymentPageUrl("https://pay.example", payee, "shop@okaxis", amount, note),
                 link);
    }

    // An id that was never checked still cannot add a pair of its own to the page's address.
    void paymentPageEncodesTheUpiId()
    {
        // Left raw, the & would start a second am pair and the # would turn the rest, am=20
        // included, into a fragment. Escaped, all of it stays inside pa.
        QCOMPARE(PaymentLinkService::generatePaymentPageUrl("https://pay.example", "", "a@b&am=1#x", 20.0),
                 QString("https://pay.example/pay?pa=a%40b%26am%3D1%23x&am=20"));
    }

    void upiIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("dots and digits") << "ravi.kumar99@okhdfc" << true;
        QTest::newRow("underscore and hyphen") << "shop_1-a@ybl" << true;
        // A hyphen is accepted before the at sign but not after it.
        QTest::newRow("hyphen after the at sign") << "shop@ok-axis" << false;
        QTest::newRow("nothing before the at sign") << "@ybl" << false;
        QTest::newRow("no handle") << "shop@" << false;
        QTest::newRow("two at signs") << "a@b@c" << false;
        QTest::newRow("space") << "shop @ybl" << false;
        QTest::newRow("empty") << "" << false;
        // In a regular expression $ also matches just before a final line break, so a pattern
        // closed with $ alone would accept this text.
        QTest::newRow("trailing line break") << "shop@ybl\n" << false;
        QTest::newRow("line break inside") << "shop@ybl\nx@y" << false;
        QTest::newRow("leading line break") << "\nshop@ybl" << false;
    }

    void upiIds()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(PaymentLinkService::isValidUpiId(text), valid);
    }

    void whatsAppAddressCarriesTheMessageEncoded()
    {
        const QUrl url = PaymentLinkService::whatsAppChatUrl("https://wa.me", "919876543210", "Hi Asha,\n\nPay & go");
        // Compared in fully encoded form, because QUrl's default text form decodes some escapes. A
        // raw & would end the message after "Pay ".
        QCOMPARE(url.toString(QUrl::FullyEncoded), QString("https://wa.me/919876543210?text=Hi%20Asha%2C%0A%0APay%20%26%20go"));
        QVERIFY(url.isValid());
    }

    void whatsAppNumbers_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("number");
        QTest::newRow("plus, country code and spaces") << "+91 98765 43210" << "919876543210";
        // Once all but the digits are dropped, ten digits get 91 in front unless they already
        // begin with it. Other lengths stay as they are, so the twelve digits of the row above are
        // not prefixed twice.
        QTest::newRow("ten digits get 91") << "98765-43210" << "919876543210";
        QTest::newRow("ten digits beginning with 91") << "9198765432" << "9198765432";
        QTest::newRow("other lengths, digits only") << "044 2345 6789" << "04423456789";
    }
    void whatsAppNumbers()
    {
        QFETCH(QString, phone);
        QFETCH(QString, number);
        QCOMPARE(PaymentLinkService::whatsAppNumber(phone), number);
    }

    void paymentMessage_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("message");
        // The divider is 17 times the character U+2501; both the count and the character are part
        // of the expected text.
        const QString rule(17, QChar(0x2501));
        QTest::newRow("a UPI link shows the details instead")
            << "upi://pay?pa=tea.stall%40okaxis&cu=INR&am=450.00" << "Tea Stall"
            << "Dear Asha,\n\nPlease pay ₹450 for your visit to Tea Stall.\n\n💳 *UPI Payment Details:*\n" + rule +
                   "\n• UPI ID: *tea.stall@okaxis*\n• Amount: *₹450*\n" + rule +
                   "\n\n👉 *Click to pay:*\nhttps://pay.example/pay?pa=tea.stall%40okaxis&am=450&pn=Tea%20Stall\n\nThank you! 🙏";
        // This link has no am pair, yet the message says ₹450: the amount comes from the argument,
        // not from the link. "Hotel" fills the gap in the sentence only, while the page address
        // leaves pn out.
        QTest::newRow("no shop name: Hotel, and no payee on the page")
            << "upi://pay?pa=tea.stall%40okaxis" << ""
            << "Dear Asha,\n\nPlease pay ₹450 for your visit to Hotel.\n\n💳 *UPI Payment Details:*\n" + rule +
                   "\n• UPI ID: *tea.stall@okaxis*\n• Amount: *₹450*\n" + rule +
                   "\n\n👉 *Click to pay:*\nhttps://pay.example/pay?pa=tea.stall%40okaxis&am=450\n\nThank you! 🙏";
        // The link begins with one of the prefixes listed in the setup and goes out unchanged,
        // without the UPI details.
        QTest::newRow("the payment service's link")
            << "https://rzp.io/l/abc123" << "Tea Stall"
            << "Dear Asha,\n\nPlease pay ₹450 for your visit to Tea Stall.\n\n🔗 *Click to pay securely:*\n"
               "https://rzp.io/l/abc123\n\nSupports: UPI, Cards, Net Banking\n\nThank you! 🙏";
    }
    void paymentMessage()
    {
        QFETCH(QString, link);
        QFETCH(QString, shop);
        QFETCH(QString, message);
        const PaymentLinkService::Setup setup{"tea.stall@okaxis", "https://pay.example", "https://wa.me",
                                              {"https://rzp.io/", "https://pages.razorpay.com/"}};
        // 449.6 is rounded to whole rupees, so the text and the page address both say 450.
        QCOMPARE(PaymentLinkService::_formatPaymentMessage(setup, "Asha", link, shop, 449.6), message);
    }
};

// A QCoreApplication is enough, as nothing here needs a window.
QTEST_GUILESS_MAIN(TestPaymentLinks)
#include "tst_payment_links.moc"
