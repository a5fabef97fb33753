/*
 * Takes one account from registration to its first sale against the program's own local cloud, in
 * one slot whose steps depend on their order. The profile is aged and its write awaited before the
 * sign-out, so that the next sign-in meets the older date. The dialogs are then followed through
 * their models, which tell when each is open, and answered mostly by their buttons. The dish goes
 * straight to the database and reaches the till through the program's own reading of the store;
 * the checklist is read before and after the sale.
 */
#include "account_steps.h"
#include "new_user_machine.h"

#include "server/local_cloud.h"

#include "core/data/db/database.h"
#include "core/data/db/document_reference.h"
#include "features/billing/screens/web_cart_section_model.h"
#include "features/onboarding/widgets/nps_survey_dialog_model.h"
#include "features/onboarding/widgets/onboarding_checklist_model.h"
#include "features/onboarding/widgets/privacy_consent_dialog_model.h"
#include "features/products/providers/products_provider.h"
#include "router/router.h"
#include "support/database_test_support.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/billing/providers/cart_provider.h"
#include "core/modules/service_set.h"

#include <QDir>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace AccountSteps;

namespace {

// Finds a dialog by its object name anywhere below the root object and returns its "viewModel" as
// Model. The result is null while the dialog does not exist, and also when the property holds
// another type, so callers can poll it or must check it.
template <typename Model>
Model* dialogModel(QQuickView* view, const char* name)
{
    QObject* dialog = view->rootObject()->findChild<QObject*>(QString::fromLatin1(name));
    return dialog ? dialog->property("viewModel").value<Model*>() : nullptr;
}

}

// A new owner whose account is eight days old opens the till for the first time: the consent
// dialog comes first, then the survey, and once both are dealt with the Getting Started card
// shows no step done; a cash sale on the till ticks the bill step.
class TestOnboardingRoad : public QObject
{
    Q_OBJECT
private slots:
    void consentSurveyAndChecklistOnTheFirstTill()
    {
        RunningApp app;
        QVERIFY(app.start());
        auto* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud && cloud->isRunning());
        Router& router = app.router();
        AppContext* context = app.context();
        FirebaseAuthNotifier& auth = context->auth();
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 10000);

        // The account and its verified address, prepared without the pages.
        const QString email = QStringLiteral("onboarding.owner@example.com");
        const QString password = QStringLiteral("first-pass-1");
        QVERIFY(registerVerified(auth, cloud->outboxFolder(), email, "Ravi Kumar", password));
        // The uid below is read through firebaseUser, so the signed-in state has to be reached
        // first.
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/shop-setup"), 20000);
        const QString uid = auth.state().firebaseUser->uid;

        // The profile was made eight days ago; the next sign-in reads it so.
        const Database database = context->database().database();
        // Eight days are 8 * 24 * 3600 * 1000000 = 691200000000 microseconds, far beyond a 32-bit
        // int; the LL suffix makes the whole product 64-bit. The start is the program's own clock,
        // not the system's.
        const QVariantMap aged{{"createdAt", QVariant::fromValue(Timestamp::fromMicroseconds(
                                                 context->clock().now().microsecondsSinceEpoch() - 8LL * 24 * 3600 * 1000000))}};
        // Merged, so that createdAt is written into the existing profile rather than put in place
        // of it.
        awaitTask(database.doc("users/" + uid).set(aged, SetOptions::merged()));
        awaitTask(database.waitForPendingWrites());
        awaitTask(auth.signOut());
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
        QVERIFY(awaitTask(auth.signIn(email, password)));
        // Only the start is compared, because the location can carry a query, as in
        // "/hotels?auto=1".
        QTRY_VERIFY_WITH_TIMEOUT(router.location().startsWith(QStringLiteral("/hotels")), 20000);

        QVERIFY(openFirstRestaurant(app, QStringLiteral("Ravi's Kitchen")));

        // First the consent, which only both boxes let through.
        PrivacyConsentDialogModel* consent = nullptr;
        // The lookup is repeated at each poll, since the dialog may not exist yet; isOpen() is
        // asked only once a model was found.
        QTRY_VERIFY_WITH_TIMEOUT((consent = dialogModel<PrivacyConsentDialogModel>(app.view(), "privacyConsentDialog"))
                                     && consent->isOpen(), 20000);
        savePicture(app.view(), "ONBOARDING_PICTURES", "onboarding_consent.png");
        consent->setPrivacyTicked(true);
        // Checked between the two ticks: with privacy alone ticked, the button must still be
        // disabled.
        QVERIFY(!findItem(app.view(), QStringLiteral("consentAccept"))->isEnabled());
        consent->setTermsTicked(true);
        QVERIFY(clickWhenReady(app.view(), QStringLiteral("consentAccept")));
        QTRY_VERIFY_WITH_TIMEOUT(!consent->isOpen(), 10000);

        // Then the survey: the profile is eight days old.
        NpsSurveyDialogModel* survey = dialogModel<NpsSurveyDialogModel>(app.view(), "npsSurveyDialog");
        QVERIFY(survey);
        // The model is there before the survey opens, so it is looked up once and only its opening
        // is awaited.
        QTRY_VERIFY_WITH_TIMEOUT(survey->isOpen(), 20000);
        savePicture(app.view(), "ONBOARDING_PICTURES", "onboarding_survey.png");
        QVERIFY(clickWhenReady(app.view(), QStringLiteral("surveySkip")));
        QTRY_VERIFY(!survey->isOpen());

        // The card, with no step done.
        QQuickItem* card = findItem(app.view(), QStringLiteral("onboardingChecklist"));
        QVERIFY(card);
        auto* checklist = card->property("viewModel").value<OnboardingChecklistModel*>();
        QTRY_VERIFY_WITH_TIMEOUT(card->isVisible(), 20000);
        // The text reads as steps done over steps in all, so the later sale should turn "0/3" into
        // "1/3".
        QCOMPARE(checklist->progressText(), QStringLiteral("0/3"));
        savePicture(app.view(), "ONBOARDING_PICTURES", "onboarding_checklist_start.png");

        // A dish put straight into the store, then sold for cash on the till.
        const QString products = context->activeStore().basePath() + "/products";
        const QVariantMap dish{{"name", "Masala Dosa"}, {"price", 80.0}, {"category", "Breakfast"},
                               {"isAvailable", true}, {"unit", "pcs"}};
        // The path starts at the active store's base path, so a restaurant must be open by now.
        awaitTask(database.collection(products).doc("dosa").set(dish));
        QQuickItem* grid = nullptr;
        // The grid has no current item while it is empty, so waiting for one waits for the dish to
        // arrive from the database.
        QTRY_VERIFY_WITH_TIMEOUT((grid = findItem(app.view(), QStringLiteral("productGrid")))
                                     && grid->property("currentItem").value<QQuickItem*>(), 20000);
        QMetaObject::invokeMethod(grid->property("currentItem").value<QQuickItem*>(), "clicked");
        // Checkout needs a filled cart, so the item is awaited there before the button is pressed.
        QTRY_VERIFY(!context->services().get<CartNotifier>().value().items.isEmpty());
        auto* panel = findItem(app.view(), "cartPanel")->property("viewModel").value<WebCartSectionModel*>();
        QVERIFY(panel);
        // Connected before the checkout press, or a bill completed quickly would go uncounted and
        // the wait below would time out.
        QSignalSpy completed(panel, &WebCartSectionModel::billCompleted);
        QVERIFY(clickWhenReady(app.view(), QStringLiteral("checkoutButton")));
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(checklist->progressText(), QStringLiteral("1/3"), 20000);
        // The bill step is the second entry, index 1. Its text is compared first, so a reordered
        // list fails there instead of testing another step's tick.
        const QVariantMap bill = checklist->items().at(1).toMap();
        QCOMPARE(bill.value("text").toString(), QStringLiteral("Create your first bill"));
        QVERIFY(bill.value("done").toBool());
        QVERIFY(clickWhenReady(app.view(), QStringLiteral("billCompleteNewBill")));
        savePicture(app.view(), "ONBOARDING_PICTURES", "onboarding_checklist_after_sale.png");
    }
};

// The test class is handed to the helper here in place of QTEST_MAIN, which would supply a main of
// its own.
int main(int argc, char* argv[])
{
    return runOnNewUserMachine<TestOnboardingRoad>(argc, argv);
}

#include "tst_onboarding_road.moc"
