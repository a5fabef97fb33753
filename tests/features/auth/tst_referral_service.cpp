/*
 * Runs the referral service inside an AppContext whose outer edges are fakes: clock, device store,
 * identity, clipboard and share sheet. Before each test init() clears what the fakes recorded and
 * calls start() with a newly created local database; signIn() then chooses the owner. Answers of
 * the service are compared with documents read directly from the same engine through stored(). Two
 * tests depart from this: one restarts the context on a scripted engine to see which paths are
 * read, the other builds its own service to dictate the numbers drawn.
 */
#include "app/app_context_parts.h"
#include "core/data/db/database.h"
#include "core/data/demo/local_demo_database.h"
#include "features/auth/services/referral_service.h"
#include "support/database_test_support.h"
#include "support/fake_clipboard.h"
#include "support/fake_clock.h"
#include "support/fake_identity.h"
#include "support/fake_sharing.h"
#include "support/memory_key_value_store.h"
#include "support/scripted_engine.h"

#include <QRegularExpression>
#include <QTest>
#include <memory>

// The owners' referral codes: made once from the uid, claimed in referral_codes so no two
// owners hold one, shared with the sign-up link, and the rewarded referrals counted.
class TestReferralService : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromMicroseconds(1797304564000000)};
    MemoryKeyValueStore m_device;
    // The store of record; a scripted one where a test counts what is read.
    std::shared_ptr<DatabaseEngine> m_cloud;
    // The context receives pointers to these three fakes, so they are declared before m_context:
    // members are destroyed in reverse order, and the context goes first.
    FakeIdentity m_identity;
    FakeClipboard m_clipboard;
    FakeShareSheet m_sheet;
    std::unique_ptr<AppContext> m_context;
    // Paths read from the scripted engine, filled by the hooks in signedOutReadsNothing().
    QStringList m_reads;

    // Looked up anew at each call, because start() replaces the context and a reference kept from
    // before would belong to the old one.
    const ReferralService& referrals() { return m_context->services().get<const ReferralService>(); }
    Database stored() { return Database(m_cloud); }
    void signIn(const QString& uid)
    {
        IdentityUser user;
        user.uid = uid;
        m_identity.setCurrentUser(user);
    }

    void start(std::shared_ptr<DatabaseEngine> cloud)
    {
        // The previous context is destroyed before the engine it was built on is let go.
        m_context.reset();
        m_cloud = std::move(cloud);
        DeploymentSettings deployment = DeploymentSettings::load({});
        // The host ends in a slash, yet the expected invitation has a single one before "refer",
        // so joining the two must not double it.
        deployment.webAppHost = QStringLiteral("https://app.example.in/");
        AppContext::Parts parts{m_clock, m_device, deployment};
        parts.cloudDatabase = m_cloud;
        parts.identity = &m_identity;
        parts.clipboard = &m_clipboard;
        parts.sharing.shareSheet = &m_sheet;
        m_context = std::make_unique<AppContext>(std::move(parts));
    }

private slots:
    void init()
    {
        // Qt Test runs the test functions on one object, so records left by the previous test
        // would otherwise count in the next.
        m_reads.clear();
        m_sheet.texts.clear();
        m_clipboard.copied.clear();
        m_sheet.sheetless = false;
        m_identity.setCurrentUser(std::nullopt);
        start(LocalDemoDatabase::create(m_clock));
    }
    void cleanup() { m_context.reset(); }

    void codesTakeTheUidsOpening_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<quint32>("number");
        QTest::addColumn<QString>("code");
        // The first four characters of the uid in upper case, then the number padded to four
        // digits: 7 becomes 0007.
        QTest::newRow("a1b2…") << "a1b2c3d4" << quint32(7) << "A1B20007";
        QTest::newRow("the largest number") << "a1b2c3d4" << quint32(9998) << "A1B29998";
        // Only the number is padded, so a uid of two characters gives a code of six.
        QTest::newRow("a short uid gives what it has") << "ab" << quint32(42) << "AB0042";
    }
    void codesTakeTheUidsOpening()
    {
        QFETCH(QString, uid);
        QFETCH(quint32, number);
        QFETCH(QString, code);
        QCOMPARE(ReferralService::newCode(uid, number), code);
    }

    void aNewCodeIsClaimedWithTheProfileAndStays()
    {
        signIn("a1b2c3d4");
        // The profile exists before the code is made, so finding shopName afterwards shows that
        // referralCode was merged in and did not replace the document.
        awaitTask(stored().doc("users/a1b2c3d4").set({{"shopName", "Spice Route"}}));
        const QString code = awaitTask(referrals().getOrCreateCode());
        QVERIFY2(QRegularExpression("^A1B2[0-9]{4}$").match(code).hasMatch(), qPrintable(code));
        // The pattern above would also admit 9999, which lies outside the range of numbers.
        QVERIFY(code.right(4).toInt() <= 9998);
        const QVariantMap profile = awaitTask(stored().doc("users/a1b2c3d4").get()).data().value();
        QCOMPARE(profile.value("referralCode").toString(), code);
        QCOMPARE(profile.value("shopName").toString(), QString("Spice Route"));
        QCOMPARE(awaitTask(stored().doc("referral_codes/" + code).get()).data()->value("userId").toString(),
                 QString("a1b2c3d4"));
        for (int call = 0; call < 3; ++call)
            QCOMPARE(awaitTask(referrals().getOrCreateCode()), code);
    }

    // A code another owner holds is not taken: another number is drawn.
    void aTakenCodeDrawsAnotherNumber()
    {
        signIn("a1b2c3d4");
        awaitTask(stored().doc("referral_codes/A1B20007").set({{"userId", "a1b2zzzz"}}));
        // A separate service on the same database, because setNumbers() changes the service and
        // referrals() hands out a const one.
        ReferralService drawing(m_context->database(), &m_identity, m_context->deployment(), {});
        // 7 meets the other owner's claim twice, then 8 is free, which gives A1B20008. The list
        // holds three numbers, so a fourth draw would call takeFirst() on an empty list.
        QList<quint32> numbers{7, 7, 8};
        drawing.setNumbers([&numbers] { return numbers.takeFirst(); });
        QCOMPARE(awaitTask(drawing.getOrCreateCode()), QString("A1B20008"));
        QCOMPARE(awaitTask(stored().doc("referral_codes/A1B20007").get()).data()->value("userId").toString(),
                 QString("a1b2zzzz"));
    }

    void twoFirstCallsAtOnceGiveOneCode()
    {
        signIn("a1b2c3d4");
        // A QCoro task starts running when it is created, so the second call begins before
        // anything has waited for the first. The single claim counted below shows that the two
        // calls did not each make their own.
        QCoro::Task<QString> first = referrals().getOrCreateCode();
        QCoro::Task<QString> second = referrals().getOrCreateCode();
        const QString one = awaitTask(std::move(first));
        const QString other = awaitTask(std::move(second));
        QCOMPARE(one, other);
        QCOMPARE(awaitTask(stored().collection("referral_codes").get()).docs().size(), qsizetype(1));
    }

    void signedOutReadsNothing()
    {
        const std::shared_ptr<ScriptedEngine> scripted = ScriptedEngine::create(m_clock);
        scripted->failDocument = [this](const QString& path) {
            m_reads << path;
            return false;
        };
        scripted->failQuery = [this](const QString& path) {
            m_reads << path;
            return false;
        };
        // This replaces the context made by init(), so referrals() now works on the engine that
        // notes its reads.
        start(scripted);
        QCOMPARE(awaitTask(referrals().getOrCreateCode()), QString());
        QCOMPARE(awaitTask(referrals().getReferralCount()), qint64(0));
        QCOMPARE(m_reads, QStringList());
    }

    void theCountIsTheOwnersRewards()
    {
        awaitTask(stored().doc("referral_rewards/r1").set({{"referrerId", "a1b2c3d4"}}));
        awaitTask(stored().doc("referral_rewards/r2").set({{"referrerId", "a1b2c3d4"}}));
        // A reward of another referrer, which must stay out of the count of 2.
        awaitTask(stored().doc("referral_rewards/r3").set({{"referrerId", "other"}}));
        signIn("a1b2c3d4");
        QCOMPARE(awaitTask(referrals().getReferralCount()), qint64(2));
    }

    // The invitation goes to the share sheet; where there is none, to the clipboard.
    void theInvitationCarriesTheSignUpLink()
    {
        const QString text = "Try Quelmo Direvoridav for your shop! Use my referral code A1B20007 to sign up: "
                             "https://app.example.in/refer?code=A1B20007";
        QCOMPARE(referrals().shareText("A1B20007"), text);
        QCOMPARE(ReferralService::shareSubject("A1B20007"), QString("Try Quelmo Direvoridav - Referral Code: A1B20007"));
        // The answer tells where the text went: false for the share sheet, true for the clipboard.
        QCOMPARE(awaitTask(referrals().share("A1B20007")), false);
        QCOMPARE(m_sheet.texts, QStringList{text});
        m_sheet.sheetless = true;
        QCOMPARE(awaitTask(referrals().share("A1B20007")), true);
        // One entry only, so the first call, which had a sheet, copied nothing.
        QCOMPARE(m_clipboard.copied, QStringList{text});
    }
};

QTEST_GUILESS_MAIN(TestReferralService)
#include "tst_referral_service.moc"
