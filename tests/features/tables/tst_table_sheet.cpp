// The table sheet in the demo restaurant's real shell at 1280 wide: it stands over the whole
// window, and a press beside it, on the sidebar too, closes it instead of reaching what is under it.
#include "app/app_context_parts.h"
#include "support/demo_shell_window.h"

#include <QQuickItem>
#include <QTest>

class TestTableSheet : public QObject
{
    Q_OBJECT

    DemoShellFixture m_page;

private slots:
    void initTestCase() { m_page.initTestCase(); }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    void theSheetDimsAndBlocksTheWholeWindow()
    {
        DemoShellWindow shell(m_page.demo(), QStringLiteral("/billing"), {1280, 800});
        QVERIFY(QTest::qWaitForWindowExposed(&shell.view));
        QVERIFY(shell.openFromShell<QObject>("Tables", "/tables"));
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = shell.find([](QQuickItem* item) {
                         return item->objectName().startsWith(QLatin1String("tableCard_")) && item->isVisible();
                     })));
        const QPoint at = shell.centreOf(card);
        QTest::mousePress(&shell.view, Qt::LeftButton, {}, at);
        QTest::qWait(1000);
        QTest::mouseRelease(&shell.view, Qt::LeftButton, {}, at);
        QObject* sheet = shell.object(QStringLiteral("tableSheet"));
        QTRY_VERIFY(sheet && sheet->property("opened").toBool());
        QCOMPARE(sheet->property("width").toReal(), 1280.0);
        QVERIFY(sheet->property("modal").toBool());

        // The sidebar's first entry lies under the dim: the press closes the sheet and goes no further.
        QQuickItem* sidebarEntry = shell.named(QStringLiteral("sidebarCore0"));
        QVERIFY(sidebarEntry && shell.centreOf(sidebarEntry).x() < 240);
        shell.click(sidebarEntry);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QTest::qWait(50);
        QCOMPARE(shell.router.location(), QStringLiteral("/tables"));
    }
};

QTEST_MAIN(TestTableSheet)
#include "tst_table_sheet.moc"
