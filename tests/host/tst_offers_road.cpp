/*
 * Walks a single program instance through the page in one test slot, so each section starts from
 * the state the section before it left. Items are found by object name and pressed in the window,
 * while the page's model, taken once from the overview, tells whether a section has data. Data is
 * awaited before it is used, and each form or dialog is cancelled and seen hidden before the next
 * chip is pressed.
 */
#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "features/offers/screens/offers_loyalty_screen_model.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

// The offers and loyalty page in the running program's demo: the sidebar's "Offers & Loyalty"
// opens its overview, and its chips lead to the offers (with the offer form), the customers
// (with the enrolment dialog), the reward records (whose reversal dialog, dismissed, sends
// nothing) and the reward rules.
class TestOffersRoad : public QObject
{
    Q_OBJECT
private slots:
    void theSidebarOpensTheProgramme()
    {
        RunningApp app;
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();

        QQuickItem* link = shownItem(view, "sidebarLink/offers");
        QVERIFY(link);
        // The signal is raised directly, without a pointer event, so the link's place in the
        // sidebar does not matter.
        QVERIFY(QMetaObject::invokeMethod(link, "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/offers"));
        QQuickItem* overview = shownItem(view, "loyaltyOverview");
        QVERIFY(overview);
        // This one model serves all the later sections, so it has to outlive the overview item it
        // was found from.
        auto* page = viewModelAbove<OffersLoyaltyScreenModel>(overview);
        QVERIFY(page);
        QTRY_COMPARE(page->metrics().size(), 6);
        QVERIFY(shownItem(view, "loyaltyProgramCard"));
        lingerForPicture("overview");

        QVERIFY(pressItem(view, "loyaltySection1"));
        QVERIFY(shownItem(view, "offersList"));
        QTRY_VERIFY(!page->shownOffers().isEmpty());
        lingerForPicture("offers");
        QVERIFY(pressItem(view, "newOfferButton"));
        QQuickItem* code = shownItem(view, "offerCode");
        QVERIFY(code);
        lingerForPicture("offer form");
        QVERIFY(pressItem(view, "offerCancel"));
        // The pointer taken while the form was open is asked again, so the field must still exist,
        // hidden, after the cancel.
        QTRY_VERIFY(!code->isVisible());

        QVERIFY(pressItem(view, "loyaltySection2"));
        QTRY_VERIFY(!page->shownCustomers().isEmpty());
        QVERIFY(shownItem(view, "createCustomerButton"));
        lingerForPicture("customers");
        QVERIFY(pressItem(view, "enrollCustomerButton"));
        QQuickItem* month = shownItem(view, "enrollmentMonth");
        QVERIFY(month);
        QCOMPARE(month->property("text").toString(), QString("0"));
        lingerForPicture("enrolment");
        QVERIFY(pressItem(view, "enrollmentCancel"));
        QTRY_VERIFY(!month->isVisible());

        QVERIFY(pressItem(view, "loyaltySection3"));
        QVERIFY(shownItem(view, "rewardRecords"));
        QTRY_VERIFY(!page->shownLedger().isEmpty());
        lingerForPicture("points");
        const auto reversible = std::find_if(page->shownLedger().begin(), page->shownLedger().end(),
                                             [](const RewardRecordRow& row) { return row.reversible; });
        QVERIFY(reversible != page->shownLedger().end());
        // Listening starts before the dialog opens, so a message sent on opening counts as well as
        // one sent on cancelling.
        QSignalSpy messages(page, &ScreenModel::message);
        // The button's name carries the record's id: a row with id "r7" is reversed by
        // "reverse/r7".
        QVERIFY(pressItem(view, "reverse/" + reversible->id));
        QQuickItem* reason = shownItem(view, "reversalReason");
        QVERIFY(reason);
        QVERIFY(pressItem(view, "reversalCancel"));
        QTRY_VERIFY(!reason->isVisible());
        QCOMPARE(messages.size(), 0);

        QVERIFY(pressItem(view, "loyaltySection4"));
        // The form starts from the demo's stored rules, not the defaults.
        QQuickItem* referral = shownItem(view, "settings/referralPoints");
        QVERIFY(referral);
        QTRY_COMPARE(referral->property("text").toString(), QString("20"));
        lingerForPicture("settings");
    }
};

QTEST_MAIN(TestOffersRoad)
#include "tst_offers_road.moc"
