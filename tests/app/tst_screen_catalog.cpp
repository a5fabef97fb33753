// The screen catalogue holds together: every path is declared once, every permission module is
// one the permission configuration knows, each panel opens for each audience from one screen
// only, and no two routes of a navigator or links of a group claim the same place. A typo or a
// collision in a descriptor fails here instead of refusing members or reordering the table.
#include "app/feature_modules.h"
#include "domain/permissions/permission_config.h"

#include <QFile>
#include <QUrl>
#include <QHash>
#include <QSet>
#include <QTest>

namespace {

// The name a fault line uses for a descriptor. One without a screen name is told by its paths,
// joined with commas.
QString placeOf(const ScreenDescriptor& screen)
{
    return screen.screen.isEmpty() ? screen.paths().join(u',') : screen.screen;
}

// The faults of a list of descriptors, one line each.
QStringList catalogueFaults(const QList<ScreenDescriptor>& screens)
{
    QStringList faults;
    // Each table maps a claimed place to the screen that claimed it last. A fault does not stop
    // the pass, so one run reports them all, and a third claimant is reported against the second,
    // since the insert replaces the owner.
    QHash<QString, QString> pathOwner;
    QHash<QString, QString> orderOwner;
    QHash<QString, QString> panelOwner;
    QHash<QString, QString> navOwner;
    for (const ScreenDescriptor& screen : screens) {
        const QString place = placeOf(screen);
        for (const QString& path : screen.paths()) {
            if (pathOwner.contains(path))
                faults.append(QStringLiteral("%1 and %2 both declare %3").arg(pathOwner.value(path), place, path));
            pathOwner.insert(path, place);
        }
        // An empty module is allowed and skipped. Any other has to be a route the permission
        // configuration can find, which catches a slip such as /biling.
        if (!screen.permissionModule.isEmpty() && !PermissionConfig::screenForRoute(screen.permissionModule))
            faults.append(QStringLiteral("%1 folds onto %2, which is no permission module")
                              .arg(place, screen.permissionModule));
        // The shell is part of the key, so the same order on two navigators is no collision. An
        // empty shell counts as a navigator of its own.
        const QString order = screen.shell + u'#' + QString::number(screen.order);
        if (orderOwner.contains(order))
            faults.append(QStringLiteral("%1 and %2 share the place %3 on their navigator")
                              .arg(orderOwner.value(order), place).arg(screen.order));
        orderOwner.insert(order, place);
        // A link with Opens::No claims nothing, so several screens may point to one panel as long
        // as they do not open it for the same audience.
        if (screen.panel && screen.panel->opens != PanelLink::Opens::No) {
            // Everyone's opener stands for both audiences.
            QList<PanelLink::Opens> audiences{screen.panel->opens};
            if (screen.panel->opens == PanelLink::Opens::Everyone)
                audiences = {PanelLink::Opens::Owner, PanelLink::Opens::NotOwner};
            // One claim for each audience. An Everyone screen and an Owner screen on one panel
            // meet in the Owner slot and give one line, while two Everyone screens would give two.
            for (PanelLink::Opens audience : audiences) {
                const QString slot = QString::number(screen.panel->index) + u'#' + QString::number(int(audience));
                if (panelOwner.contains(slot))
                    faults.append(QStringLiteral("%1 and %2 both open the panel %3")
                                      .arg(panelOwner.value(slot), place).arg(screen.panel->index));
                panelOwner.insert(slot, place);
            }
        }
        // The place is the group together with the order, so two groups may both have an entry
        // with order 0.
        if (screen.nav) {
            const QString slot = QString::number(int(screen.nav->group)) + u'#' + QString::number(screen.nav->order);
            if (navOwner.contains(slot))
                faults.append(QStringLiteral("%1 and %2 share the place %3 of their navigation group")
                                  .arg(navOwner.value(slot), place).arg(screen.nav->order));
            navOwner.insert(slot, place);
        }
        // Turns the component's URL into a resource file name: qrc:/qt/qml/A.qml has the path
        // /qt/qml/A.qml, and the colon in front makes it :/qt/qml/A.qml, which QFile looks up
        // among the resources built into the program.
        if (!screen.component.isEmpty() && !QFile::exists(QUrl(screen.component).path().prepend(u':')))
            faults.append(QStringLiteral("%1 shows %2, which no module holds").arg(place, screen.component));
    }
    return faults;
}

// A descriptor with a name, one route and a place on the store's navigator, and nothing else set,
// so that it has no fault of its own.
ScreenDescriptor sample(const QString& screen, const QString& path, int order)
{
    return {.screen = screen, .routes = {RouteEntry::quiet(path, screen)}, .shell = Shells::store, .order = order};
}

}  // namespace

// Lets a list of descriptors be a column of the test table. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(ScreenDescriptor)

class TestScreenCatalog : public QObject
{
    Q_OBJECT

private slots:
    void theCatalogueHoldsTogether()
    {
        const QStringList faults = catalogueFaults(FeatureModules::screens());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Each fault the check must catch, made in a two-screen catalogue.
    void eachFaultIsCaught_data()
    {
        QTest::addColumn<QList<ScreenDescriptor>>("screens");
        QTest::addColumn<QString>("fault");

        // The rows start from this sound pair and change just what they are about, so no second
        // fault slips in. An empty expected text means that the pair must pass.
        const ScreenDescriptor first = sample("FirstScreen", "/first", 10);
        ScreenDescriptor second = sample("SecondScreen", "/second", 20);
        QTest::newRow("sound") << QList{first, second} << QString();

        ScreenDescriptor samePath = second;
        // The name and the order 20 are kept, so the path is all the two screens share.
        samePath.routes = {RouteEntry::quiet("/first", "SecondScreen")};
        QTest::newRow("a path twice") << QList{first, samePath} << "FirstScreen and SecondScreen both declare /first";

        ScreenDescriptor unknownModule = second;
        unknownModule.permissionModule = QStringLiteral("/biling");
        QTest::newRow("an unknown permission module")
            << QList{first, unknownModule} << "SecondScreen folds onto /biling, which is no permission module";

        ScreenDescriptor sameOrder = second;
        sameOrder.order = 10;
        QTest::newRow("one place on a navigator")
            << QList{first, sameOrder} << "FirstScreen and SecondScreen share the place 10 on their navigator";

        ScreenDescriptor otherNavigator = sameOrder;
        // The order is still 10 for both, but the shells differ and so do the keys.
        otherNavigator.shell = QString();
        QTest::newRow("one place on two navigators") << QList{first, otherNavigator} << QString();

        ScreenDescriptor everyone = first;
        // The number 5 in the expected text is the index behind PanelLink::tables, so the text has
        // to follow if that index changes.
        everyone.panel = PanelLink{PanelLink::tables, PanelLink::Opens::Everyone};
        ScreenDescriptor owner = second;
        owner.panel = PanelLink{PanelLink::tables, PanelLink::Opens::Owner};
        QTest::newRow("a panel opened twice")
            << QList{everyone, owner} << "FirstScreen and SecondScreen both open the panel 5";
        ScreenDescriptor notOwner = everyone;
        // Narrowed to the other audience, the first screen leaves the Owner slot free and the two
        // can share the panel.
        notOwner.panel->opens = PanelLink::Opens::NotOwner;
        QTest::newRow("a panel opened for each audience") << QList{notOwner, owner} << QString();
        ScreenDescriptor selecting = second;
        // No opening is given, and the expected empty text relies on the default claiming no
        // audience.
        selecting.panel = PanelLink{PanelLink::tables};
        QTest::newRow("a panel selected by two") << QList{everyone, selecting} << QString();

        ScreenDescriptor listed = first;
        listed.nav = NavEntry{NavEntry::Group::Till, "a", "A", 0};
        ScreenDescriptor listedAgain = second;
        listedAgain.nav = NavEntry{NavEntry::Group::Till, "b", "B", 0};
        QTest::newRow("one place in a navigation group")
            << QList{listed, listedAgain} << "FirstScreen and SecondScreen share the place 0 of their navigation group";

        ScreenDescriptor missingFile = second;
        missingFile.component = QStringLiteral("qrc:/qt/qml/features/orders/screens/NoSuchScreen.qml");
        QTest::newRow("a component no module holds")
            << QList{first, missingFile}
            << "SecondScreen shows qrc:/qt/qml/features/orders/screens/NoSuchScreen.qml, which no module holds";
    }
    void eachFaultIsCaught()
    {
        QFETCH(QList<ScreenDescriptor>, screens);
        QFETCH(QString, fault);
        // Compares the whole report, so a row also fails when the check finds a fault besides the
        // expected one.
        QCOMPARE(catalogueFaults(screens).join(u'\n'), fault);
    }
};

QTEST_GUILESS_MAIN(TestScreenCatalog)
#include "tst_screen_catalog.moc"
