// The billing screen in the demo restaurant's real shell: the phone layout's search row with its
// icon, its clear button and "Change grid layout", and the cart and search in the language chosen.
#include "app/app_context_parts.h"
#include "features/billing/screens/billing_screen_model.h"
#include "l10n/localization.h"
#include "support/demo_shell_window.h"

#include <QQuickItem>
#include <QTest>

class TestBillingPhoneLayout : public QObject
{
    Q_OBJECT

    DemoShellFixture m_page;

    // A QML singleton belongs to one engine, so it has to be fetched from the engine of this
    // shell's own view.
    static Localization* texts(DemoShellWindow& shell)
    {
        return shell.view.engine()->singletonInstance<Localization*>(qmlTypeId("l10n", 1, 0, "Localization"));
    }

private slots:
    // Qt Test calls slots only on the object it runs, so the fixture's set-up and clean-up are
    // forwarded by hand.
    void initTestCase() { m_page.initTestCase(); }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    void thePhoneSearchRowHasItsIconClearAndGridToggle()
    {
        DemoShellWindow shell(m_page.demo(), QStringLiteral("/billing"), {400, 800});
        QVERIFY(QTest::qWaitForWindowExposed(&shell.view));
        QQuickItem* search = nullptr;
        // The lookup is repeated on each poll, as the item may not exist yet when the window
        // appears. The null check comes first, so isVisible() is never called on a missing item.
        QTRY_VERIFY((search = shell.named(QStringLiteral("productSearch"))) && search->isVisible());
        QVERIFY(shell.named(QStringLiteral("productSearchIcon"))->isVisible());
        QQuickItem* clear = shell.named(QStringLiteral("productSearchClear"));
        QVERIFY(!clear->isVisible());
        QQuickItem* toggle = shell.named(QStringLiteral("gridLayoutToggle"));
        QVERIFY(toggle->isVisible());

        BillingScreenModel* till = shell.page()->property("till").value<BillingScreenModel*>();
        QVERIFY(till);
        QObject* products = shell.page()->property("viewModel").value<QObject*>();
        // Set as a property, not typed, so no keyboard focus is needed. The view-model must hold
        // the lower-case form at once, while the field keeps its own spelling.
        search->setProperty("text", QStringLiteral("Paneer"));
        QCOMPARE(products->property("searchText").toString(), QString("paneer"));
        QTRY_VERIFY(clear->isVisible());
        shell.click(clear);
        // One click has to empty both the field and the view-model's filter; the button then hides
        // again, as it shows only while there is text.
        QCOMPARE(search->property("text").toString(), QString());
        QCOMPARE(products->property("searchText").toString(), QString());
        QTRY_VERIFY(!clear->isVisible());

        const int columns = till->columnCount();
        shell.click(toggle);
        // The toggle steps through 2, 3 and 4 columns and wraps, so 3 becomes 4 and 4 becomes 2.
        // The starting count is read, not assumed.
        QCOMPARE(till->columnCount(), columns == 4 ? 2 : columns + 1);
    }

    // Covers Telugu and English as well as Hindi, each with the text of the empty cart and the
    // search field's placeholder.
    void theCartAndSearchReadInHindi_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("emptyCart");
        QTest::addColumn<QString>("search");
        QTest::newRow("Hindi") << "hi" << "कार्ट खाली है" << "सामान खोजें...";
        QTest::newRow("Telugu") << "te" << "కార్ట్ ఖాళీగా ఉంది" << "ఉత్పత్తులను వెతకండి...";
        QTest::newRow("English") << "en" << "Order is empty" << "Search menu items...";
    }
    void theCartAndSearchReadInHindi()
    {
        QFETCH(QString, language);
        QFETCH(QString, emptyCart);
        QFETCH(QString, search);
        // At 900 the window is in the tablet range, where the cart panel stands beside the
        // products.
        DemoShellWindow shell(m_page.demo(), QStringLiteral("/billing"), {900, 800});
        // The language changes after the shell has been built, so texts already on screen must
        // follow it.
        texts(shell)->setLanguage(language);
        QQuickItem* empty = nullptr;
        QTRY_VERIFY((empty = shell.named(QStringLiteral("cartPanelEmpty"))) && empty->isVisible());
        QCOMPARE(empty->property("text").toString(), emptyCart);
        QCOMPARE(shell.named(QStringLiteral("productSearch"))->property("placeholderText").toString(), search);
        // Sets the language back to English for whatever runs next.
        texts(shell)->setLanguage(QStringLiteral("en"));
    }
};

QTEST_MAIN(TestBillingPhoneLayout)
#include "tst_billing_phone_layout.moc"
