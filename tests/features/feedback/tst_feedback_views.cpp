#include "core/widgets/qr_code_item.h"
#include "features/feedback/models/feedback_figures.h"
#include "features/feedback/models/feedback_link.h"
#include "features/feedback/screens/customer_feedback_dialog_model.h"
#include "features/feedback/screens/feedback_dashboard_screen_model.h"
#include "features/feedback/screens/feedback_screen_model.h"
#include "features/reports/report_store.h"
#include "support/fake_cloud_network.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const QDateTime viewsNow(QDate(2026, 12, 16), QTime(15, 0));

}  // namespace

// The store's feedback pages: the figures they write, the newest entries, one guest's history
// in the dialog, and the link the QR code carries.
class TestFeedbackViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReportStore> m_store;
    int m_made = 0;

    QString entry(QVariantMap fields, int minutesAgo = 0)
    {
        fields.insert("createdAt", QVariant::fromValue(Timestamp::fromDateTime(viewsNow.addSecs(-60 * minutesAgo))));
        const QString id = QStringLiteral("fb_%1").arg(++m_made, 3, 10, QLatin1Char('0'));
        m_store->put("feedback/" + id, fields);
        return id;
    }
    QString rated(double food, double service, double ambiance, int minutesAgo = 0)
    {
        return entry({{"foodRating", food}, {"serviceRating", service}, {"ambianceRating", ambiance}}, minutesAgo);
    }
    FeedbackModel stored(const QString& id)
    {
        const DocumentSnapshot snapshot = awaitTask(Database(m_store->cloud->inner()).doc("users/owner1/feedback/" + id).get());
        return FeedbackModel::fromFirestore(id, *snapshot.data()).value();
    }
    const ServiceSet& services() { return m_store->context->services(); }

private slots:
    void init()
    {
        m_store = std::make_unique<ReportStore>(viewsNow);
        m_made = 0;
    }
    void cleanup() { m_store.reset(); }

    void roundsHalvesAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("oneDecimal");
        QTest::addColumn<QString>("whole");
        QTest::newRow("2.8333") << (3.0 + 3.0 + 2.5) / 3 << "2.8" << "3";
        QTest::newRow("4.5, 4.5, 4.0") << (4.5 + 4.5 + 4.0) / 3 << "4.3" << "4";
        QTest::newRow("87 over 20") << 87.0 / 20 << "4.4" << "4";
        QTest::newRow("2.5") << 2.5 << "2.5" << "3";
        QTest::newRow("none") << 0.0 << "0.0" << "0";
    }

    void roundsHalvesAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(QString, oneDecimal);
        QFETCH(QString, whole);
        QCOMPARE(FeedbackFigures::oneDecimal(value), oneDecimal);
        QCOMPARE(FeedbackFigures::whole(value), whole);
    }

    void drawsStars_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QStringList>("stars");
        QTest::newRow("4.5") << 4.5 << QStringList{"full", "full", "full", "full", "half"};
        QTest::newRow("0") << 0.0 << QStringList{"empty", "empty", "empty", "empty", "empty"};
        QTest::newRow("2.4") << 2.4 << QStringList{"full", "full", "empty", "empty", "empty"};
    }

    void drawsStars()
    {
        QFETCH(double, value);
        QFETCH(QStringList, stars);
        QCOMPARE(FeedbackFigures::stars(value), stars);
    }

    void splitsTheTopicTag_data()
    {
        QTest::addColumn<QString>("comments");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("text");
        QTest::newRow("tag") << "[Food] Too salty" << "Food" << "Too salty";
        QTest::newRow("case counts") << "[food] Too salty" << "Not recorded" << "[food] Too salty";
        QTest::newRow("two words") << "[General feedback]Lovely" << "General feedback" << "Lovely";
        QTest::newRow("not at the start") << "Note [Food]" << "Not recorded" << "Note [Food]";
        QTest::newRow("none") << "" << "Not recorded" << "No comments provided";
    }

    void splitsTheTopicTag()
    {
        QFETCH(QString, comments);
        QFETCH(QString, topic);
        QFETCH(QString, text);
        FeedbackModel entry;
        entry.id = "fb_1";
        if (!comments.isEmpty())
            entry.comments = comments;
        const SubmittedCard card = SubmittedCard::of(entry);
        QCOMPARE(card.topic, topic);
        QCOMPARE(card.comment, text);
    }

    void averagesOnTheDashboard_data()
    {
        QTest::addColumn<QVariantList>("entries");   // maps of ratings
        QTest::addColumn<QStringList>("averages");   // food, service, ambiance, overall
        QTest::newRow("none") << QVariantList{} << QStringList{"0.0", "0.0", "0.0", "0.0"};
        QTest::newRow("5, 4, 3") << QVariantList{QVariantMap{{"foodRating", 5.0}, {"serviceRating", 4.0}, {"ambianceRating", 3.0}}}
                                 << QStringList{"5.0", "4.0", "3.0", "4.0"};
        QTest::newRow("missing service") << QVariantList{QVariantMap{{"foodRating", 4.5}, {"ambianceRating", 3.0}}}
                                         << QStringList{"4.5", "0.0", "3.0", "2.5"};
    }

    void averagesOnTheDashboard()
    {
        QFETCH(QVariantList, entries);
        QFETCH(QStringList, averages);
        for (const QVariant& fields : entries)
            entry(fields.toMap());
        FeedbackDashboardScreenModel dashboard(services());
        QTRY_VERIFY(!dashboard.averagesLoading());
        const QVariantMap shown = dashboard.averages();
        QCOMPARE((QStringList{shown["food"].toString(), shown["service"].toString(), shown["ambiance"].toString(),
                              shown["overall"].toString()}),
                 averages);
        QTRY_VERIFY(dashboard.status() != ScreenModel::Status::Loading);
        QCOMPARE(dashboard.status(), entries.isEmpty() ? ScreenModel::Status::Empty : ScreenModel::Status::Ready);
    }

    void listsTheFiftyNewestAndMarksTheLowRated()
    {
        for (int i = 0; i < 60; ++i)
            rated(4, 4, 4, 60 - i);
        const QString low = rated(3.0, 3.0, 2.5);
        rated(3.0, 3.0, 3.0, 1);
        FeedbackDashboardScreenModel dashboard(services());
        FeedbackScreenModel list(services());
        QTRY_COMPARE(dashboard.rowRecords().size(), 50);
        QTRY_COMPARE(list.rowRecords().size(), 50);
        const FeedbackRow& newest = dashboard.rowRecords().first();
        QCOMPARE(newest.id, low);
        QVERIFY(newest.lowRated);
        QCOMPARE(newest.meanText, QStringLiteral("2.8"));
        QCOMPARE(newest.ratingsLine, QStringLiteral("Food: 3.0 · Service: 3.0 · Ambiance: 2.5"));
        QCOMPARE(newest.name, QStringLiteral("Anonymous"));
        QVERIFY(!dashboard.rowRecords().at(1).lowRated);
        // Sixty-two entries: the twelve oldest are left out.
        QCOMPARE(dashboard.rowRecords().last().entry.createdAt, Timestamp::fromDateTime(viewsNow.addSecs(-60 * 48)));
        QCOMPARE(list.rowRecords().first().meanWhole, QStringLiteral("3"));
    }

    void findsTheGuestsHistory_data()
    {
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("matchLine");
        QTest::addColumn<QStringList>("history");
        QTest::newRow("phone") << "a" << "Asha — Feedback" << "Feedback for phone: 98450 12345"
                               << QStringList{"b", "a"};
        QTest::newRow("name") << "c" << "Ravi — Feedback" << "Matched by name; no phone number was saved."
                              << QStringList{"c", "d"};
        QTest::newRow("itself") << "e" << "Customer Feedback"
                                << "Anonymous submission; customer history cannot be identified." << QStringList{"e"};
    }

    void findsTheGuestsHistory()
    {
        QFETCH(QString, tapped);
        QFETCH(QString, title);
        QFETCH(QString, matchLine);
        QFETCH(QStringList, history);
        QHash<QString, QString> ids;
        const auto rating = [](QVariantMap fields) {
            fields.insert("foodRating", 4.0);
            fields.insert("serviceRating", 4.0);
            fields.insert("ambianceRating", 4.0);
            return fields;
        };
        // The same phone with blanks around it, under two names; the same name with another phone.
        ids["a"] = entry(rating({{"customerName", "Asha"}, {"customerPhone", " 98450 12345 "}}), 30);
        ids["b"] = entry(rating({{"customerName", "Asha K"}, {"customerPhone", " 98450 12345 "}}), 10);
        entry(rating({{"customerName", "Asha"}, {"customerPhone", "98450 12345"}}), 5);
        ids["c"] = entry(rating({{"customerName", "Ravi"}, {"customerPhone", "  "}}), 1);
        ids["d"] = entry(rating({{"customerName", "Ravi"}}), 20);
        ids["e"] = entry(rating({{"customerName", " ANONYMOUS "}}), 2);
        CustomerFeedbackDialogModel dialog(services(), stored(ids[tapped]));
        QCOMPARE(dialog.title(), title);
        QCOMPARE(dialog.matchLine(), matchLine);
        QTRY_COMPARE(dialog.status(), ScreenModel::Status::Ready);
        QStringList shown;
        for (const SubmittedCard& card : dialog.cardRecords())
            shown.append(card.id);
        QStringList expected;
        for (const QString& key : history)
            expected.append(ids[key]);
        QCOMPARE(shown, expected);
        QCOMPARE(dialog.countText(), QString::number(history.size()) + (history.size() == 1 ? " feedback submission" : " feedback submissions"));
        if (tapped == "e") {
            awaitTask(Database(m_store->cloud->inner()).doc("users/owner1/feedback/" + ids["e"]).remove());
            QTRY_COMPARE(dialog.status(), ScreenModel::Status::Empty);
        }
    }

    void aMissingRatingIsNotRated()
    {
        const QString id = entry({{"foodRating", 4.5}, {"ambianceRating", 4.0}});
        const SubmittedCard card = SubmittedCard::of(stored(id));
        QCOMPARE(card.ratings.at(0).text, QStringLiteral("4.5/5"));
        QCOMPARE(card.ratings.at(1).text, QStringLiteral("Not rated"));
        QVERIFY(!card.ratings.at(1).valid);
        QCOMPARE(card.ratings.at(1).spoken, QStringLiteral("Service: Not rated"));
        QCOMPARE(card.overall, QStringLiteral("Overall: 2.8/5"));
        QCOMPARE(card.name, QStringLiteral("Not provided"));
    }

    void linksTheFeedbackPage_data()
    {
        QTest::addColumn<QString>("storeId");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("link");
        const QString base = "http://192.168.1.20:8081";
        QTest::newRow("slug") << "h1" << "spice-route" << "Spice Route" << base + "/feedback.html?id=h1&restaurant=spice-route";
        QTest::newRow("name") << "h1" << "" << "Spice & Co" << base + "/feedback.html?id=h1&restaurant=Spice%20%26%20Co";
        QTest::newRow("id alone") << "h1" << "" << "" << base + "/feedback.html?id=h1";
        QTest::newRow("no store") << "" << "x" << "X" << "";
    }

    void linksTheFeedbackPage()
    {
        QFETCH(QString, storeId);
        QFETCH(QString, slug);
        QFETCH(QString, name);
        QFETCH(QString, link);
        QCOMPARE(FeedbackLink::url("http://192.168.1.20:8081", storeId, slug, name), link);
    }

    void theQrCodeReadsAsTheLink()
    {
        FeedbackDashboardScreenModel dashboard(services());
        const QString link = dashboard.feedbackUrl();
        QVERIFY(link.contains("/feedback.html?id=owner1"));
        QVERIFY(dashboard.showFeedbackQrCode());
        QTemporaryDir folder;
        const QString png = folder.filePath("feedback.png");
        QVERIFY(QrCodeItem::render(link, 240, 10).save(png));
        QProcess zbar;
        zbar.start("zbarimg", {"--quiet", "--raw", png});
        QVERIFY(zbar.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), link);
        dashboard.copyLink();
        QCOMPARE(m_store->clipboard.text(), link);
    }

    // Until the store is opened to the network the code's link opens on this machine alone, and
    // the dialog says so; opened, the link names the guest address.
    void theQrLinkTakesTheGuestAddress()
    {
        FakeCloudNetwork network;
        m_store = std::make_unique<ReportStore>(viewsNow, &network);
        {
            FeedbackDashboardScreenModel dashboard(services());
            const QString host = services().get<const DeploymentSettings>().webAppHost;
            QVERIFY2(dashboard.feedbackUrl().startsWith(host + "/feedback.html?id=owner1"), qPrintable(dashboard.feedbackUrl()));
            QCOMPARE(dashboard.qrNote(), FeedbackDashboardScreenModel::thisMachineOnlyText);
            QSignalSpy changed(&dashboard, &FeedbackDashboardScreenModel::linkChanged);
            network.open("192.168.1.20");
            QVERIFY(changed.size() > 0);
            QVERIFY2(dashboard.feedbackUrl().startsWith("http://192.168.1.20:40001/feedback.html?id=owner1"),
                     qPrintable(dashboard.feedbackUrl()));
            QCOMPARE(dashboard.qrNote(), QString());
        }
        // The context goes before the network it was given.
        m_store.reset();
    }

    void withoutAStoreThereIsNoQrCode()
    {
        m_store->context->activeStore().setChosenStoreId(std::nullopt);
        m_store->user.uid.reset();
        FeedbackDashboardScreenModel dashboard(services());
        QSignalSpy messages(&dashboard, &ScreenModel::message);
        QVERIFY(!dashboard.showFeedbackQrCode());
        QCOMPARE(messages.takeFirst().at(0).toString(), FeedbackDashboardScreenModel::noStoreText);
    }
};

QTEST_MAIN(TestFeedbackViews)
#include "tst_feedback_views.moc"
