// The feedback dashboard in the demo restaurant's real shell, reached from the sidebar's
// "QR Feedback": its QR dialog with the link, and a tapped entry's history dialog.
#include "app/app_context_parts.h"
#include "core/data/db/database.h"
#include "features/feedback/screens/customer_feedback_dialog_model.h"
#include "features/feedback/screens/feedback_dashboard_screen_model.h"
#include "support/demo_shell_window.h"
#include "support/fake_clipboard.h"

#include <QQuickItem>
#include <QTest>

class TestFeedbackPages : public QObject
{
    Q_OBJECT

    DemoShellFixture m_page;

private slots:
    void initTestCase() { m_page.initTestCase(); }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    void theDashboardShowsItsQrCodeAndAGuestsHistory()
    {
        DemoShellWindow shell(m_page.demo(), QStringLiteral("/billing"), {1280, 1200});
        QVERIFY(QTest::qWaitForWindowExposed(&shell.view));
        const Database db = m_page.demo().database().database();
        const QString base = m_page.demo().activeStore().basePath();
        const QVariantMap entry{{"customerName", "Meera"}, {"customerPhone", "90000 11111"}, {"foodRating", 2.0},
                                {"serviceRating", 2.5}, {"ambianceRating", 3.0}, {"comments", "[Food] Too salty"},
                                {"createdAt", QVariant::fromValue(m_page.demo().clock().now())}};
        awaitTask(db.doc(base + "/feedback/fb_meera").set(entry));

        FeedbackDashboardScreenModel* dashboard =
            shell.openFromShell<FeedbackDashboardScreenModel>("QR Feedback", "/feedback-dashboard");
        QVERIFY(dashboard);
        QQuickItem* generate = shell.named(QStringLiteral("generateQrButton"));
        QTRY_VERIFY(generate && generate->isVisible());
        shell.click(generate);
        QObject* dialog = shell.object(QStringLiteral("feedbackQrDialog"));
        QTRY_VERIFY(dialog && dialog->property("opened").toBool());
        QQuickItem* link = shell.named(QStringLiteral("feedbackQrLink"));
        QVERIFY(link->property("text").toString().contains("/feedback.html?id="));
        QCOMPARE(shell.named(QStringLiteral("feedbackQrCode"))->property("text"), link->property("text"));
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());

        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = shell.find([](QQuickItem* item) {
                         return item->objectName() == "feedbackCard" && item->property("record").value<FeedbackRow>().id == "fb_meera";
                     })));
        QCOMPARE(card->property("record").value<FeedbackRow>().meanText, QStringLiteral("2.5"));
        shell.click(card);
        QObject* history = shell.object(QStringLiteral("customerFeedbackDialog"));
        QTRY_VERIFY(history && history->property("opened").toBool());
        auto* model = history->property("viewModel").value<CustomerFeedbackDialogModel*>();
        QVERIFY(model);
        QCOMPARE(model->title(), QStringLiteral("Meera — Feedback"));
        QTRY_COMPARE(model->status(), ScreenModel::Status::Ready);
        QCOMPARE(model->cardRecords().first().topic, QStringLiteral("Food"));
        QCOMPARE(model->cardRecords().first().comment, QStringLiteral("Too salty"));
    }
};

QTEST_MAIN(TestFeedbackPages)
#include "tst_feedback_pages.moc"
