// The guest pages the app leaves to the browser (order lookup, order status, feedback,
// reservation): opened by their links, each shows its address on the guest pages with "Open in
// browser" and "Copy Link".
#include "app/app_context_parts.h"
#include "core/config/deployment_settings.h"
#include "core/modules/service_set.h"
#include "support/demo_shell_window.h"
#include "support/fake_clipboard.h"
#include "support/fake_sharing.h"

#include <QQuickItem>
#include <QTest>

class TestGuestPageLink : public QObject
{
    Q_OBJECT

    DemoShellFixture m_page;
    // The app gets pointers to both fakes, so they are members that live as long as the whole run.
    // What they record therefore carries over from row to row.
    FakeUrlLauncher m_browser;
    FakeClipboard m_clipboard;

private slots:
    void initTestCase()
    {
        m_browser.openableSchemes = {QStringLiteral("http"), QStringLiteral("https")};
        // The fakes have to be in the parts before the fixture builds the app from them. That is
        // why the base fixture's overload taking parts is called here instead of the plain
        // initTestCase.
        AppContext::Parts parts = m_page.parts();
        parts.sharing.urls = &m_browser;
        parts.clipboard = &m_clipboard;
        AppContext::setCurrent(&m_page.DemoPageFixture::initTestCase(std::move(parts)));
    }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    void opensInTheBrowser_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("lookup") << "/order/h1";
        QTest::newRow("status") << "/menu/h1/order/o1/status";
        QTest::newRow("feedback") << "/rate/h1?restaurant=spice-route";
        QTest::newRow("reservation") << "/reserve/h1";
    }

    void opensInTheBrowser()
    {
        QFETCH(QString, path);
        DemoShellWindow shell(m_page.demo(), path, {400, 800});
        QVERIFY(QTest::qWaitForWindowExposed(&shell.view));
        QQuickItem* address = nullptr;
        QTRY_VERIFY((address = shell.named(QStringLiteral("guestPageAddress"))) && address->isVisible());
        // The path is appended unchanged, query included, so "/rate/h1?restaurant=spice-route"
        // must reach the address, the clipboard and the browser in full.
        const QString expected = m_page.demo().services().get<const DeploymentSettings>().webAppHost + path;
        QCOMPARE(address->property("text").toString(), expected);

        shell.click(shell.named(QStringLiteral("copyLinkButton")));
        QCOMPARE(m_clipboard.text(), expected);
        QTRY_VERIFY(shell.showing(QStringLiteral("Link copied")));
        // Launches of earlier rows are still in the list, so the check expects one more than
        // before: the second row goes from 1 to 2.
        const qsizetype opened = m_browser.launched.size();
        shell.click(shell.named(QStringLiteral("openInBrowserButton")));
        QTRY_COMPARE(m_browser.launched.size(), opened + 1);
        QCOMPARE(m_browser.launched.last(), QUrl(expected));
    }
};

QTEST_MAIN(TestGuestPageLink)
#include "tst_guest_page_link.moc"
