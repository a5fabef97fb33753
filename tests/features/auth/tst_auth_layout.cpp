#include "auth_session.h"

#include "core/design/app_colors.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// The sign-in screen in a window of the given width, in the light or the dark app theme.
struct ShownLogin
{
    explicit ShownLogin(AuthSession& session, int width, bool dark)
    {
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        session.context->attachTo(*view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setInitialProperties({{"dark", dark}});
        view.setSource(QUrl::fromLocalFile(QFINDTESTDATA("LoginHarness.qml")));
        view.resize(width, 800);
        view.show();
    }
    template <typename T = QQuickItem>
    T* find(const char* name) const { return view.rootObject()->findChild<T*>(QString::fromLatin1(name)); }
    // Built and on screen; parts that do not show are not built at all.
    bool shows(const char* name) const
    {
        const QQuickItem* item = find(name);
        return item && item->isVisible();
    }

    QQuickView view;
};

}

class TestAuthLayout : public QObject
{
    Q_OBJECT
private slots:
    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("brandWidth");
        QTest::newRow("599 light") << 599 << false << "narrow" << 0;
        QTest::newRow("599 dark") << 599 << true << "narrow" << 0;
        QTest::newRow("600 light") << 600 << false << "tablet" << 240;
        QTest::newRow("600 dark") << 600 << true << "tablet" << 240;
        QTest::newRow("1024 light") << 1024 << false << "wide" << 461;
        QTest::newRow("1024 dark") << 1024 << true << "wide" << 461;
    }

    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, layout);
        QFETCH(int, brandWidth);
        AuthSession s;
        s.start();
        ShownLogin shown(s, width, dark);
        QVERIFY2(shown.view.status() == QQuickView::Ready, qPrintable(shown.view.errors().value(0).toString()));
        QTRY_VERIFY(shown.find("authLayout"));
        QQuickItem* frame = shown.find("authLayout");
        QTRY_COMPARE(frame->width(), qreal(width));
        QCOMPARE(frame->property("layoutName").toString(), layout);
        // Only the layout that shows is built.
        QCOMPARE(shown.shows("narrowLayout"), layout == "narrow");
        QCOMPARE(shown.shows("wideLayout"), layout != "narrow");
        QCOMPARE(!!shown.find("narrowLayout"), layout == "narrow");
        QCOMPARE(!!shown.find("wideLayout"), layout != "narrow");
        if (layout != "narrow") {
            QCOMPARE(int(shown.find("brandPane")->width()), brandWidth);
            // The sign-in screen sets the logo flag: the logo shows, "Welcome Back!" is not built.
            QVERIFY(shown.shows("brandLogo"));
            QVERIFY(!shown.find("welcomeBack"));
        }
        // No back action: no back control in either layout.
        QVERIFY(!shown.find("backButton"));
        QVERIFY(!shown.find("backIconButton"));
        // The content sits in the layout that shows.
        QVERIFY(shown.shows("emailField"));
        // The content stays light whatever the app's theme.
        const QColor text = shown.find("emailField")->property("color").value<QColor>();
        QVERIFY2(text.lightness() < 100, qPrintable(text.name()));

        if (const QByteArray dir = qgetenv("AUTH_LAYOUT_PICTURES"); !dir.isEmpty()) {
            QTest::qWait(300);
            shown.view.grabWindow().save(QDir(QString::fromLocal8Bit(dir))
                                              .filePath(QStringLiteral("login_%1_%2.png").arg(width).arg(dark ? "dark" : "light")));
        }
    }

    // The frame's own primary texts take the chosen theme colour at once, in either layout.
    void followsThemeColour_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("primaryText");
        QTest::newRow("narrow") << 599 << "narrowProductName";
        QTest::newRow("wide") << 1024 << "formTitle";
    }

    void followsThemeColour()
    {
        QFETCH(int, width);
        QFETCH(QString, primaryText);
        AuthSession s;
        s.start();
        ShownLogin shown(s, width, false);
        QTRY_VERIFY(shown.find(qPrintable(primaryText)));
        const auto colour = [&] { return shown.find(qPrintable(primaryText))->property("color").value<QColor>(); };
        QCOMPARE(colour(), s.context->colors().primary());
        const QColor pink(QStringLiteral("#EC4899"));
        s.context->colors().updatePrimary(pink);
        QCOMPARE(colour(), pink);
    }
};

QTEST_MAIN(TestAuthLayout)
#include "tst_auth_layout.moc"
