/*
 * Drives Router over a small route table and checks where a location ends, what the page stack
 * holds and which root page names are signalled. QTest runs the slots on one object, but each slot
 * builds a Router of its own, so nothing but the table carries over between them. The checks read
 * location(), currentPage() and stack() straight after go(), push(), pop() or refresh(), with no
 * waiting, so navigation has to be finished when those calls return. One slot comes in through QML
 * instead, where Navigator passes the page's calls on to the router.
 */
#include "core/routing/navigator.h"
#include "router/router.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

// The engine on a small table of its own.
class TestRouter : public QObject
{
    Q_OBJECT

    QList<RouteEntry> table{
        RouteEntry::plain("/a", "A"),
        RouteEntry::quiet("/q", "Q"),
        RouteEntry::shell("Frame", {
            RouteEntry::quiet("/s1", "S1"),
            RouteEntry::plain("/s2/:id", "S2", [](const RouteState& s) {
                // The path parameter goes on as text: "/s2/7" gives the argument id the string
                // "7", not a number.
                return RouteScreen{"S2", {{"id", s.parameter("id")}}};
            }),
        }),
        RouteEntry::redirect("/r", QStringLiteral("/a")),
        RouteEntry::redirect("/r1", QStringLiteral("/r2")),
        RouteEntry::redirect("/r2", QStringLiteral("/r3")),
        RouteEntry::redirect("/r3", QStringLiteral("/r4")),
        RouteEntry::redirect("/r4", QStringLiteral("/r5")),
        RouteEntry::redirect("/r5", QStringLiteral("/a")),
        RouteEntry::redirect("/r0", QStringLiteral("/r1")),
    };

private slots:
    // A page's object literal reaches the route as a map, by a push and by a go.
    void aPagesExtraReachesItsRoute()
    {
        // The router keeps its table.
        static const QList<RouteEntry> pages{
            RouteEntry::plain("/a", "A"), RouteEntry::plain("/p", "P", [](const RouteState& s) {
                // Only an extra that already is a QVariantMap is passed on. A script object still
                // wrapped in another type would give empty arguments and fail the comparisons
                // below, so the conversion is checked along with the content.
                return RouteScreen{"P", s.extra.typeId() == QMetaType::QVariantMap ? s.extra.toMap() : QVariantMap()};
            })};
        Router router(pages, {});
        router.go("/a");
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The callback holds the router by reference. The router is declared before the engine and
        // so is destroyed after it.
        Navigator::lend(engine, [&router]() -> NavigationTarget* { return &router; });
        QQmlComponent page(&engine);
        page.setData("import QtQml\nimport core.routing\nQtObject {\n"
                     "    function pushed() { Navigator.push(\"/p\", { staffId: \"s9\", names: [\"Asha\"] }) }\n"
                     "    function went() { Navigator.go(\"/p\", { staffId: \"s7\" }) }\n}\n",
                     QUrl(QStringLiteral("qrc:/navigator_test.qml")));
        std::unique_ptr<QObject> made(page.create());
        QVERIFY2(made, qPrintable(page.errorString()));
        QVERIFY(QMetaObject::invokeMethod(made.get(), "pushed"));
        QCOMPARE(router.currentPage()->screen.arguments,
                 (QVariantMap{{"staffId", "s9"}, {"names", QVariantList{"Asha"}}}));
        // The second literal has no names key, so anything left over from the pushed extra would
        // show in this comparison.
        QVERIFY(QMetaObject::invokeMethod(made.get(), "went"));
        QCOMPARE(router.currentPage()->screen.arguments, (QVariantMap{{"staffId", "s7"}}));
    }

    // From "/r1" the chain goes r2, r3, r4, r5, a, which is five redirects; "/r0" puts one more in
    // front. The last two rows thus hold the limit from both sides.
    void redirectLimit_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("endsOn");
        QTest::addColumn<bool>("error");
        QTest::newRow("one route redirect") << "/r" << "/a" << false;
        QTest::newRow("five redirects are allowed") << "/r1" << "/a" << false;
        QTest::newRow("six are too many") << "/r0" << "/r0" << true;
    }

    void redirectLimit()
    {
        QFETCH(QString, location);
        QFETCH(QString, endsOn);
        QFETCH(bool, error);
        Router router(table, {});
        router.go(location);
        // Over the limit the location stays the one asked for, "/r0", and not the place where the
        // chain was cut.
        QCOMPARE(router.location(), endsOn);
        QCOMPARE(router.currentPage()->error, error);
        if (error)
            QVERIFY(router.currentPage()->screen.arguments.value("text").toString().startsWith("Too many redirects: /r0"));
    }

    void topLevelRedirectRunsForEveryLocationAndCounts()
    {
        QStringList seen;
        // Sends everything but "/a" to "/r", whose route redirect goes on to "/a".
        Router router(table, [&seen](const RouteState& s) -> std::optional<QString> {
            seen << s.location.full();
            if (s.location.path == "/a")
                return std::nullopt;
            return QStringLiteral("/r");
        });
        // The decision sends "/q?x=1" to "/r". Asked again for "/r" it answers "/r", which counts
        // as staying, so the route's own redirect moves on to "/a", where the decision returns
        // nothing. It therefore sees three locations, the first with its query.
        router.go("/q?x=1");
        QCOMPARE(router.location(), QStringLiteral("/a"));
        QCOMPARE(seen, (QStringList{"/q?x=1", "/r", "/a"}));

        // A decision that keeps moving ends on the error page after the limit.
        int calls = 0;
        Router looping(table, [&calls](const RouteState& s) -> std::optional<QString> {
            ++calls;
            return s.location.path == "/a" ? QStringLiteral("/q") : QStringLiteral("/a");
        });
        // The decision is asked for a, q, a, q, a, q. Five of its moves are followed and the sixth
        // is refused, hence six calls.
        looping.go("/a");
        QVERIFY(looping.currentPage()->error);
        QCOMPARE(calls, 6);
    }

    void redirectToItselfStands()
    {
        // The answer is the very location being decided. If that counted as a move, every
        // navigation would run into the redirect limit.
        Router router(table, [](const RouteState& s) -> std::optional<QString> { return s.location.full(); });
        router.go("/q");
        QCOMPARE(router.location(), QStringLiteral("/q"));
        QVERIFY(!router.currentPage()->error);
    }

    void shellKeepsItsFrameAndNavigator()
    {
        Router router(table, {});
        QSignalSpy named(&router, &Router::rootPageShown);
        router.go("/s1");
        // The key identifies the frame's page: the same key later means the frame was kept, a
        // different one that it was built anew.
        const int frameKey = router.stack().last().page.key;
        QCOMPARE(router.stack().last().page.screen.screen, QStringLiteral("Frame"));
        router.go("/s2/7");
        QCOMPARE(router.stack().size(), 1);
        QCOMPARE(router.stack().last().page.key, frameKey);
        QCOMPARE(router.currentPage()->screen.arguments.value("id"), QVariant("7"));

        // A push to a route of the open shell grows shellPages, while the root stack keeps its
        // single entry.
        router.push("/s1");
        QCOMPARE(router.stack().size(), 1);
        QCOMPARE(router.stack().last().shellPages.size(), 2);
        QVERIFY(router.pop());
        QCOMPARE(router.location(), QStringLiteral("/s2/7"));
        // One shell page and one root entry are left, so there is nothing to go back to and pop()
        // reports false.
        QVERIFY(!router.pop());

        router.go("/a");
        QVERIFY(router.stack().last().shell == nullptr);
        router.go("/s1");
        // Going to "/a" dropped the shell, so coming back makes a new frame.
        QVERIFY(router.stack().last().page.key != frameKey);
        // Only root pages are named: the frame and shell pages carry no name.
        QCOMPARE(named.size(), 3);
        // The signals come from the first frame (empty), "/a", and the second frame (empty). The
        // moves inside the shell between them emit nothing.
        QCOMPARE(named.at(0).at(0).toString(), QString());
        QCOMPARE(named.at(1).at(0).toString(), QStringLiteral("/a"));
    }

    void pushAndPopOnTheRootNavigator()
    {
        Router router(table, {});
        QSignalSpy named(&router, &Router::rootPageShown);
        router.go("/q");
        router.push("/a", QVariantMap{{"k", 1}});
        QCOMPARE(router.stack().size(), 2);
        QCOMPARE(router.currentPage()->extra.toMap().value("k"), QVariant(1));
        QVERIFY(router.canPop());
        QVERIFY(router.pop());
        QCOMPARE(router.location(), QStringLiteral("/q"));
        // Quiet pages carry no name: popping back to one names nothing.
        QCOMPARE(named.size(), 3);
        // Go, push and pop emit one signal each. A page without a name still emits, with an empty
        // string.
        QCOMPARE(named.at(1).at(0).toString(), QStringLiteral("/a"));
        QCOMPARE(named.at(2).at(0).toString(), QString());
    }

    void refreshFollowsANewDecision()
    {
        // Captured by reference, so the slot can change the decision's answer while the router
        // stands on a page; the router only learns of it through refresh().
        bool allowed = true;
        Router router(table, [&allowed](const RouteState& s) -> std::optional<QString> {
            if (!allowed && s.location.path != "/q")
                return QStringLiteral("/q");
            return std::nullopt;
        });
        router.go("/a");
        // The spy is made after go(), so the first navigation is not counted and a refresh that
        // changes nothing must leave it at zero.
        QSignalSpy changed(&router, &Router::changed);
        router.refresh();
        QCOMPARE(changed.size(), 0);
        allowed = false;
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/q"));
        // The new page takes the place of "/a" and is not stacked on top of it.
        QCOMPARE(router.stack().size(), 1);
    }
};

// A core application without a GUI is enough, as the one QML object made here is a plain QtObject.
QTEST_GUILESS_MAIN(TestRouter)
#include "tst_router.moc"
