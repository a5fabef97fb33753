/*
 * Checks the rules behind the QR menu as plain values, without a window or a database. Template
 * keys are read leniently, with organic as the fallback, and each template's palette feeds the
 * theme and the described colours. The link tests compare whole strings, so escaping, parameter
 * order and the choice of base address are all fixed by them. The last test runs a list of
 * products through the preview's filter and grouping. Most cases are table rows, with a _data slot
 * filling the columns that the slot of the same name fetches.
 */
#include "features/menu/models/demo_menu_link.h"
#include "features/menu/models/menu_preview.h"
#include "features/menu/models/menu_template.h"
#include "features/menu/models/qr_menu_link.h"

#include <QTest>

// Lets the enum be a column type in the data tables below.
Q_DECLARE_METATYPE(MenuTemplate)

namespace {
// The category is optional so that a product without one can be told from one whose category is
// blank. By default a product is available and shown, so a row spells out a flag only where it
// should be filtered out.
ProductModel product(const QString& name, std::optional<QString> category, bool available = true, bool shown = true)
{
    ProductModel p;
    p.id = name.toLower();
    p.name = name;
    p.category = std::move(category);
    p.isAvailable = available;
    p.showInQrMenu = shown;
    return p;
}

// Turns each group into one line such as "Mains: Biryani, Dal", so a single comparison covers the
// group names, their order and the order of products within them.
QStringList describeGroups(const QList<MenuPreviewGroup>& groups)
{
    QStringList lines;
    for (const MenuPreviewGroup& group : groups) {
        QStringList names;
        for (const ProductModel& p : group.products)
            names << p.name;
        lines << group.category + ": " + names.join(", ");
    }
    return lines;
}
}

// The menu templates' keys and palette, the public and demo menu links, and what the inline
// preview and the settings list make of the store's products.
class TestMenuTemplates : public QObject
{
    Q_OBJECT

private slots:
    // Nothing is trimmed, case-folded or unpacked: " classic", "Premium" and a list holding
    // "premium" all end at organic, just like a missing value. A changed spelling in stored data
    // would thus switch a menu to organic without an error.
    void fromKeyTakesOnlyAnExactKey_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<MenuTemplate>("expected");
        QTest::newRow("heritage") << QVariant("heritage") << MenuTemplate::heritage;
        QTest::newRow("premium") << QVariant("premium") << MenuTemplate::premium;
        QTest::newRow("organic") << QVariant("organic") << MenuTemplate::organic;
        QTest::newRow("classic") << QVariant("classic") << MenuTemplate::classic;
        QTest::newRow("missing") << QVariant() << MenuTemplate::organic;
        QTest::newRow("null") << QVariant::fromValue(nullptr) << MenuTemplate::organic;
        QTest::newRow("another text") << QVariant("modern") << MenuTemplate::organic;
        QTest::newRow("another case") << QVariant("Premium") << MenuTemplate::organic;
        QTest::newRow("padded") << QVariant(" classic") << MenuTemplate::organic;
        QTest::newRow("not text") << QVariant(qint64(1)) << MenuTemplate::organic;
        QTest::newRow("a list") << QVariant(QVariantList{"premium"}) << MenuTemplate::organic;
    }
    void fromKeyTakesOnlyAnExactKey()
    {
        QFETCH(QVariant, value);
        QFETCH(MenuTemplate, expected);
        QCOMPARE(MenuTemplates::fromKey(value), expected);
    }

    void everyTemplateReadsBackFromItsKey()
    {
        QStringList keys;
        for (MenuTemplate menuTemplate : MenuTemplates::all()) {
            keys << MenuTemplates::key(menuTemplate);
            QCOMPARE(MenuTemplates::fromKey(MenuTemplates::key(menuTemplate)), menuTemplate);
        }
        // Fixes the order of all() along with the keys, so a reordered or added template fails
        // here.
        QCOMPARE(keys, QStringList({"heritage", "premium", "organic", "classic"}));
        QCOMPARE(MenuTemplates::textForm(MenuTemplate::premium), QString("MenuTemplate.premium"));
        QCOMPARE(MenuTemplates::label(MenuTemplate::premium), QString("Premium Black & Gold"));
        QCOMPARE(MenuTemplates::description(MenuTemplate::classic),
                 QString("Warm cream, green buttons and simple white menu cards"));
    }

    // The colours are matched by position, in the order given beside the column. Positions 2 and 7
    // are also read on their own, as the colour on the accent and the title box.
    void paletteTable_data()
    {
        QTest::addColumn<MenuTemplate>("menuTemplate");
        QTest::addColumn<QStringList>("colours"); // page, accent, on accent, card, text, muted, outline, title box
        QTest::addColumn<int>("cardRadius");
        QTest::addColumn<int>("titleBoxRadius");
        QTest::addColumn<bool>("cardBorder");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("headingFamily");
        QTest::newRow("heritage") << MenuTemplate::heritage
                                  << QStringList{"#f6ecd5", "#008b50", "#ffffff", "#fff8e8", "#502b13", "#78624a",
                                                 "#d9c29b", "#fff8e8"}
                                  << 12 << 12 << true << false << "Noto Serif";
        QTest::newRow("premium") << MenuTemplate::premium
                                 << QStringList{"#111413", "#f5be4f", "#111413", "#1c201e", "#ffe5a3", "#d2cab6",
                                                "#9d7934", "#1c201e"}
                                 << 24 << 24 << true << true << "Noto Serif";
        QTest::newRow("organic") << MenuTemplate::organic
                                 << QStringList{"#f3faf6", "#008b50", "#ffffff", "#ffffff", "#073c30", "#4d7064",
                                                "#d5eadf", "#ffffff"}
                                 << 24 << 24 << true << false << "";
        // The one row whose two radii differ, 22 for cards and 18 for the title box, and the one
        // without a card border. Swapped radii would go unnoticed in the other rows.
        QTest::newRow("classic") << MenuTemplate::classic
                                 << QStringList{"#fffcf5", "#159447", "#ffffff", "#ffffff", "#123c2a", "#557066",
                                                "#9bd5a5", "#e1f4e4"}
                                 << 22 << 18 << false << false << "";
    }
    void paletteTable()
    {
        QFETCH(MenuTemplate, menuTemplate);
        QFETCH(QStringList, colours);
        QFETCH(int, cardRadius);
        QFETCH(int, titleBoxRadius);
        QFETCH(bool, cardBorder);
        QFETCH(bool, dark);
        QFETCH(QString, headingFamily);
        const MenuPalette& p = MenuTemplates::palette(menuTemplate);
        // name() gives "#rrggbb" without alpha, so the opacity of these colours is not covered.
        const QStringList actual{p.page.name(), p.accent.name(), p.onAccent.name(), p.card.name(),
                                 p.text.name(), p.muted.name(), p.outline.name(), p.titleBox.name()};
        QCOMPARE(actual, colours);
        QCOMPARE(p.cardRadius, cardRadius);
        QCOMPARE(p.titleBoxRadius, titleBoxRadius);
        QCOMPARE(p.cardBorder, cardBorder);
        QCOMPARE(p.dark, dark);
        QCOMPARE(MenuTemplates::onPrimary(menuTemplate).name(), colours.at(2));

        // The theme is built from the same table.
        const MenuTemplateTheme theme = MenuTemplates::theme(menuTemplate);
        QCOMPARE(theme.dark, dark);
        QCOMPARE(theme.primary, p.accent);
        QCOMPARE(theme.onPrimary, p.onAccent);
        QCOMPARE(theme.background, p.page);
        QCOMPARE(theme.surface, p.card);
        QCOMPARE(theme.onSurface, p.text);
        QCOMPARE(theme.onSurfaceVariant, p.muted);
        QCOMPARE(theme.outline, p.outline);
        // The selected chip is the accent at 18 percent opacity. rgb() leaves the alpha out, so
        // colour and opacity are compared separately, and the opacity is rounded because it is not
        // stored as an exact decimal.
        QCOMPARE(theme.chipSelected.rgb(), p.accent.rgb());
        QCOMPARE(qRound(theme.chipSelected.alphaF() * 100), 18);
        QCOMPARE(theme.buttonBackground, p.accent);
        QCOMPARE(theme.buttonForeground, p.onAccent);
        // The button takes the card's radius, not the title box's: 22 for classic.
        QCOMPARE(theme.buttonRadius, cardRadius);
        QCOMPARE(theme.headingFamily, headingFamily);
        QCOMPARE(MenuTemplates::describe(menuTemplate).value("titleBox").toString(), colours.at(7));
    }

    // The name is escaped as a single query value. In "Tea & Toast" the ampersand becomes %26, as
    // a bare one would end the restaurant parameter after "Tea ". A plus becomes %2B so that it
    // cannot be read as a blank, and "é" is escaped as its two UTF-8 bytes, %C3%A9.
    void publicLink_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("link");
        const QString base = "https://menu.example.in/app/#/menu/store1?restaurant=";
        QTest::newRow("blanks and an ampersand") << "Tea & Toast" << base + "Tea%20%26%20Toast";
        // A name of blanks alone counts as empty and gets the default title. A name with any text
        // keeps its outer blanks, as the "as stored" row shows, so trimming decides on the default
        // but does not change the link.
        QTest::newRow("blank name") << "   " << base + "Restaurant%20Menu";
        QTest::newRow("empty name") << "" << base + "Restaurant%20Menu";
        QTest::newRow("blanks around, as stored") << "  Spice Route " << base + "%20%20Spice%20Route%20";
        QTest::newRow("kept marks") << "A-b_c.d!e~f*g'h(i)" << base + "A-b_c.d!e~f*g'h(i)";
        QTest::newRow("reserved and unicode") << "Café #1/2?=+" << base + "Caf%C3%A9%20%231%2F2%3F%3D%2B";
    }
    void publicLink()
    {
        QFETCH(QString, storedName);
        QFETCH(QString, link);
        QCOMPARE(QrMenuLink::publicLink("https://menu.example.in", "store1", QrMenuLink::restaurantName(storedName)),
                 link);
    }

    void demoLink_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<MenuTemplate>("menuTemplate");
        QTest::addColumn<QString>("link");
        // The address used when the app's own base cannot be opened from elsewhere as a web
        // address.
        const QString hosted = "https://menu.example.in/app/#/menu/demo_restaurant?demo=true";
        // Organic is left out of the link because a link without a template opens as organic
        // anyway.
        QTest::newRow("organic has no template") << QUrl("https://web.example.in/app/") << MenuTemplate::organic
                                                 << "https://web.example.in/app/#/menu/demo_restaurant?demo=true";
        QTest::newRow("premium carries its key") << QUrl("https://web.example.in/app/") << MenuTemplate::premium
                                                 << "https://web.example.in/app/#/menu/demo_restaurant?demo=true&template=premium";
        // Scheme, host, port and path of the base stay, while "?x=1" and "#/billing" are dropped
        // before the menu's own fragment is added.
        QTest::newRow("the base's query and fragment go")
            << QUrl("http://127.0.0.1:8080/app/?x=1#/billing") << MenuTemplate::classic
            << "http://127.0.0.1:8080/app/#/menu/demo_restaurant?demo=true&template=classic";
        QTest::newRow("a file base takes the hosted app") << QUrl::fromLocalFile("/opt/quelmo/") << MenuTemplate::organic
                                                          << hosted;
        QTest::newRow("a file base with a template") << QUrl::fromLocalFile("/opt/quelmo/") << MenuTemplate::heritage
                                                     << hosted + "&template=heritage";
        // The scheme alone is not enough: this URL has an empty host, so it is treated like a file
        // base.
        QTest::newRow("a web address without a host") << QUrl("https:///app/") << MenuTemplate::organic << hosted;
    }
    void demoLink()
    {
        QFETCH(QUrl, base);
        QFETCH(MenuTemplate, menuTemplate);
        QFETCH(QString, link);
        QCOMPARE(DemoMenuLink::url(base, menuTemplate, QrMenuLink::hostedApp("https://menu.example.in")), link);
    }

    // Both the store id and the exact value "true" are required, while other parameters such as
    // the template do not matter.
    void demoLinkMatches_data()
    {
        QTest::addColumn<QString>("storeId");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::newRow("the demo link") << "demo_restaurant" << "demo=true" << true;
        QTest::newRow("with a template") << "demo_restaurant" << "demo=true&template=premium" << true;
        QTest::newRow("TRUE") << "demo_restaurant" << "demo=TRUE" << false;
        QTest::newRow("1") << "demo_restaurant" << "demo=1" << false;
        QTest::newRow("no demo") << "demo_restaurant" << "restaurant=Demo" << false;
        QTest::newRow("another store") << "store1" << "demo=true" << false;
    }
    void demoLinkMatches()
    {
        QFETCH(QString, storeId);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        QCOMPARE(DemoMenuLink::matches(storeId, QUrlQuery(query)), matches);
    }

    void previewGroupsAndFilters()
    {
        // Groups follow the first product that opens them, so Starters comes before Mains through
        // Aloo Tikki. " Mains " is trimmed and joins "Mains", and a missing, blank or empty
        // category goes to "Other". Egg Curry is unavailable and Falooda is hidden from the QR
        // menu, so both drop out, and Desserts gets no group at all.
        const QList<ProductModel> byName{
            product("Aloo Tikki", QString("Starters")),
            product("Biryani", QString(" Mains ")),
            product("Chai", std::nullopt),
            product("Dal", QString("Mains")),
            product("Egg Curry", QString("Mains"), false),
            product("Falooda", QString("Desserts"), true, false),
            product("Gulab Jamun", QString("   ")),
            product("Halwa", QString("Starters")),
            product("Idli", QString("")),
        };
        QCOMPARE(describeGroups(MenuPreview::groups(byName)),
                 QStringList({"Starters: Aloo Tikki, Halwa", "Mains: Biryani, Dal", "Other: Chai, Gulab Jamun, Idli"}));
        // When each product is filtered out the result is an empty list, not groups without
        // products.
        QVERIFY(MenuPreview::groups({product("Egg Curry", QString("Mains"), false),
                                     product("Falooda", QString("Desserts"), true, false)})
                    .isEmpty());
    }
};

// Nothing here opens a window, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestMenuTemplates)
#include "tst_menu_templates.moc"
