// The privacy consent and the satisfaction survey: when each is asked, that one check runs per
// user however many screens ask, what the dialogs allow, and what they store.
#include "features/khata/ledger_store.h"
#include "features/onboarding/widgets/nps_survey_dialog_model.h"
#include "features/onboarding/widgets/privacy_consent_dialog_model.h"
#include "support/task_probe.h"
#include "core/modules/service_set.h"
#include "features/onboarding/services/nps_survey_service.h"
#include "features/onboarding/services/privacy_consent_service.h"

#include <QTest>

namespace {
// Runs the consent and survey services against a store built afresh for each test, with a counter
// in place of the screen that would open a dialog. Each test hands a service an `open` callback,
// which counts its calls and returns either a task that ends at once or the `ask` task of a real
// dialog model. Tests that need two calls in flight hold them in probes, act on the dialog, then
// wait for both. Results are read from three places: the counter, the device's key-value store and
// the cloud documents.
constexpr qint64 hourMicros = 60LL * 60 * 1000 * 1000;

// A dialog closed as soon as it opened.
QCoro::Task<> closedAtOnce()
{
    // Makes the function a coroutine; without it the body would return no task.
    co_return;
}
}

// QtTest runs init() and cleanup() around each test function and each data row, so nothing stored
// by one reaches the next. The dialog models and probes are locals of the tests and are gone
// before cleanup() drops the store they use.
class TestStartPrompts : public QObject
{
    Q_OBJECT

    std::unique_ptr<LedgerStore> m_store;

    PrivacyConsentService& consent() { return m_store->context->services().get<PrivacyConsentService>(); }
    NpsSurveyService& survey() { return m_store->context->services().get<NpsSurveyService>(); }
    QDateTime hoursAgo(qint64 hours) const
    {
        // Counts back from the store's clock, not the machine's, so an age is exact: 168 hours is
        // 604,800,000,000 microseconds, a product that needs 64 bits.
        return Timestamp::fromMicroseconds(m_store->clock.now().microsecondsSinceEpoch() - hours * hourMicros).toDateTime();
    }
    int errorLogs() { return int(awaitTask(Database(m_store->cloud->inner()).collection("error_logs").get()).size()); }

private slots:
    void init()
    {
        m_store = std::make_unique<LedgerStore>();
        m_store->start();
        m_store->seed("users/owner1", {{"shopName", "Spice Route"}});
    }
    void cleanup() { m_store.reset(); }

    // Consent.

    void theProfilesVersionNeedsNoDeviceRead()
    {
        // Nothing on the device: the profile alone decides.
        int opened = 0;
        // A plain lambda, not a coroutine: the count goes up when the service calls it, whether or
        // not the returned task is awaited.
        const auto open = [&] { ++opened; return closedAtOnce(); };
        awaitTask(consent().showIfRequired(QStringLiteral("1.0"), "owner1", open));
        QCOMPARE(opened, 0);
        // Same user, no version in the profile: the dialog opens, so the call before left nothing
        // on the device that would stop it.
        awaitTask(consent().showIfRequired(std::nullopt, "owner1", open));
        QCOMPARE(opened, 1);
    }

    void theDevicesVersionShowsNoDialog()
    {
        awaitTask(m_store->device.setString(PrivacyConsentService::localKey("owner1"), "1.0"));
        int opened = 0;
        const auto open = [&] { ++opened; return closedAtOnce(); };
        awaitTask(consent().showIfRequired(std::nullopt, "owner1", open));
        QCOMPARE(opened, 0);
        // Two things at once: owner1's entry on the device does not cover another user, and "0.9"
        // in the profile does not count as consent.
        awaitTask(consent().showIfRequired(QStringLiteral("0.9"), "someone-else", open));
        QCOMPARE(opened, 1);
    }

    void twoCallersShareOneDialog()
    {
        PrivacyConsentDialogModel dialog(m_store->context->services());
        int opened = 0;
        const auto open = [&] { ++opened; return dialog.ask("owner1"); };
        TaskProbe<void> first(consent().showIfRequired(std::nullopt, "owner1", open));
        // Made while the first call still waits on its open dialog; it must join that wait instead
        // of calling `open` again.
        TaskProbe<void> second(consent().showIfRequired(std::nullopt, "owner1", open));
        QCOMPARE(opened, 1);
        QVERIFY(dialog.isOpen());
        QVERIFY(!first.isDone() && !second.isDone());

        dialog.setPrivacyTicked(true);
        QVERIFY(!dialog.canAccept());
        // Called although the button would be disabled: the model itself has to refuse, with one
        // box of two ticked.
        dialog.accept();
        QVERIFY(dialog.isOpen());
        dialog.setTermsTicked(true);
        QVERIFY(dialog.canAccept());
        dialog.accept();
        // One accept ends both callers. Their tasks may need turns of the event loop, hence the
        // retry.
        QTRY_VERIFY(first.isDone() && second.isDone());
        QVERIFY(!dialog.isOpen());
        QCOMPARE(m_store->device.string(PrivacyConsentService::localKey("owner1")), std::optional<QString>("1.0"));
        const QVariantMap profile = *m_store->stored("users/owner1");
        QCOMPARE(profile.value("consentVersion"), QVariant("1.0"));
        QVERIFY(profile.value("consentedAt").canConvert<Timestamp>());
        // The seeded field survives, so consent is merged into the profile and does not replace
        // it.
        QCOMPARE(profile.value("shopName"), QVariant("Spice Route"));

        // Accepted on this device: the next screen asks nothing.
        awaitTask(consent().showIfRequired(std::nullopt, "owner1", open));
        QCOMPARE(opened, 1);
    }

    void oneBoxKeepsTheButtonDisabled_data()
    {
        QTest::addColumn<bool>("privacy");
        QTest::addColumn<bool>("terms");
        QTest::newRow("privacy only") << true << false;
        QTest::newRow("terms only") << false << true;
        QTest::newRow("neither") << false << false;
    }
    void oneBoxKeepsTheButtonDisabled()
    {
        QFETCH(bool, privacy);
        QFETCH(bool, terms);
        PrivacyConsentDialogModel dialog(m_store->context->services());
        TaskProbe<void> asked(dialog.ask("owner1"));
        dialog.setPrivacyTicked(privacy);
        dialog.setTermsTicked(terms);
        QVERIFY(!dialog.canAccept());
        // The refusal must leave the dialog open, its caller waiting and the profile without a
        // version.
        dialog.accept();
        QVERIFY(dialog.isOpen());
        QVERIFY(!asked.isDone());
        QVERIFY(!m_store->stored("users/owner1")->contains("consentVersion"));
    }

    // Survey.

    void theSurveyWaitsForSevenWholeDays_data()
    {
        QTest::addColumn<qint64>("ageHours");
        QTest::addColumn<bool>("asked");
        // 167 hours is six whole days, one hour short; the next row, 168 hours, is already enough,
        // so the limit is inclusive.
        QTest::newRow("6 days 23 hours") << qint64(6 * 24 + 23) << false;
        QTest::newRow("7 days") << qint64(7 * 24) << true;
        QTest::newRow("8 days") << qint64(8 * 24) << true;
    }
    void theSurveyWaitsForSevenWholeDays()
    {
        QFETCH(qint64, ageHours);
        QFETCH(bool, asked);
        int opened = 0;
        const auto open = [&] { ++opened; return closedAtOnce(); };
        awaitTask(survey().showIfEligible(hoursAgo(ageHours), "owner1", open));
        QCOMPARE(opened, asked ? 1 : 0);
        const auto stored = m_store->stored(NpsSurveyService::surveyPath("owner1"));
        QCOMPARE(stored.has_value(), asked);
        QCOMPARE(m_store->device.boolean(NpsSurveyService::localKey("owner1")).has_value(), asked);
        // `stored` is empty in the row that is not asked, and reading through it there would be
        // undefined.
        if (asked)
            QVERIFY(stored->value("shownAt").canConvert<Timestamp>());
    }

    void aSecondCallDuringTheCheckSharesIt()
    {
        // Holds back only the survey document, so the second call arrives while the first is still
        // checking.
        m_store->cloud->documentDelay = [](const QString& path) -> std::optional<std::chrono::milliseconds> {
            if (path.endsWith("surveys/nps"))
                return std::chrono::milliseconds(500);
            return std::nullopt;
        };
        NpsSurveyDialogModel dialog(m_store->context->services());
        int opened = 0;
        const auto open = [&] { ++opened; return dialog.ask("owner1"); };
        TaskProbe<void> first(survey().showIfEligible(hoursAgo(9 * 24), "owner1", open));
        TaskProbe<void> second(survey().showIfEligible(hoursAgo(9 * 24), "owner1", open));
        // Past the 500 ms delay, so the held read can answer.
        m_store->advance(std::chrono::milliseconds(600));
        QTRY_COMPARE(opened, 1);
        // Both wait for the dialog to close, not just for the check.
        QVERIFY(!first.isDone() && !second.isDone());
        dialog.skip();
        QTRY_VERIFY(first.isDone() && second.isDone());
        QCOMPARE(opened, 1);
    }

    void skippingCountsAsShown()
    {
        NpsSurveyDialogModel dialog(m_store->context->services());
        int opened = 0;
        const auto open = [&] { ++opened; return dialog.ask("owner1"); };
        TaskProbe<void> first(survey().showIfEligible(hoursAgo(9 * 24), "owner1", open));
        QTRY_VERIFY(dialog.isOpen());
        dialog.skip();
        QTRY_VERIFY(first.isDone());
        // The document must exist for this to be read: showing alone has recorded it, without a
        // score.
        QVERIFY(!m_store->stored(NpsSurveyService::surveyPath("owner1"))->contains("score"));
        // Another device: only "shownAt" in the profile stops it.
        awaitTask(m_store->device.remove(NpsSurveyService::localKey("owner1")));
        awaitTask(survey().showIfEligible(hoursAgo(9 * 24), "owner1", open));
        QCOMPARE(opened, 1);
    }

    void submitNeedsAChip()
    {
        NpsSurveyDialogModel dialog(m_store->context->services());
        TaskProbe<void> asked(dialog.ask("owner1"));
        QVERIFY(!dialog.canSubmit());
        dialog.submit();
        QVERIFY(dialog.isOpen());
        dialog.toggleChip(8);
        QVERIFY(dialog.canSubmit());
        QCOMPARE(dialog.score(), 8);
        // The same chip again clears the choice, and the score returns to -1.
        dialog.toggleChip(8);
        QVERIFY(!dialog.canSubmit());
        QCOMPARE(dialog.score(), -1);
        dialog.toggleChip(9);
        dialog.submit();
        QTRY_VERIFY(asked.isDone());
        // Waited for on its own, so the test does not rely on the write being finished when the
        // dialog's task ends.
        QTRY_VERIFY(m_store->stored(NpsSurveyService::surveyPath("owner1")).has_value());
        const QVariantMap stored = *m_store->stored(NpsSurveyService::surveyPath("owner1"));
        QCOMPARE(stored.value("score"), QVariant(qint64(9)));
        QVERIFY(stored.value("lastCompletedAt").canConvert<Timestamp>());
    }

    void aFailedReadShowsNothingAndLogsOneWarning()
    {
        // Fails the survey document alone, so the warning can still be written to "error_logs".
        m_store->cloud->failDocument = [](const QString& path) { return path.endsWith("surveys/nps"); };
        int opened = 0;
        const auto open = [&] { ++opened; return closedAtOnce(); };
        awaitTask(survey().showIfEligible(hoursAgo(9 * 24), "owner1", open));
        QCOMPARE(opened, 0);
        // No flag is left on the device, so a failed check is not taken for a survey already
        // shown.
        QVERIFY(!m_store->device.boolean(NpsSurveyService::localKey("owner1")));
        // Also guards the index below: a failed comparison leaves the test before logs[0] is read.
        QTRY_COMPARE(errorLogs(), 1);
        const auto logs = awaitTask(Database(m_store->cloud->inner()).collection("error_logs").get()).docs();
        QCOMPARE(logs[0].data()->value("severity"), QVariant("warning"));
        QCOMPARE(logs[0].data()->value("metadata").toMap().value("context"), QVariant("NPS eligibility check"));
    }
};

QTEST_GUILESS_MAIN(TestStartPrompts)
#include "tst_start_prompts.moc"
