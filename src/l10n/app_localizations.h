/*
 * A small value type through which QML reads named texts, together with the declarations of the
 * lookup functions behind it. A property read goes through its getter to `translate`, which asks
 * `AppLocalizationTable::texts` for the map of the stored language. There is no setter: a language
 * change means building another instance and assigning it over the old one. The language code
 * decides both the texts and equality, while the full locale is only kept for callers of
 * `locale()`.
 */
#pragma once
#include <QLocale>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The texts that follow the language setting, in English, Hindi and Telugu. Holds one language
// and nothing else; a text missing from it falls back to English, and a key no language holds
// reads as the key itself.
class AppLocalizations
{
    // A gadget has properties without being a QObject, so the class stays copyable and can be
    // handed out by value. It has no signals either, hence CONSTANT throughout: a binding on
    // `Localization.l10n` refreshes because that outer property notifies and delivers a new
    // object. To give QML another text, add the property here, its getter below and a row with the
    // same key in the table.
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString localeName READ localeName CONSTANT)
    Q_PROPERTY(QString address READ address CONSTANT)
    Q_PROPERTY(QString addCustomer READ addCustomer CONSTANT)
    Q_PROPERTY(QString addFirstCustomer READ addFirstCustomer CONSTANT)
    Q_PROPERTY(QString addFirstProduct READ addFirstProduct CONSTANT)
    Q_PROPERTY(QString addProduct READ addProduct CONSTANT)
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString averageBill READ averageBill CONSTANT)
    Q_PROPERTY(QString billing READ billing CONSTANT)
    Q_PROPERTY(QString cash READ cash CONSTANT)
    Q_PROPERTY(QString clear READ clear CONSTANT)
    Q_PROPERTY(QString darkMode READ darkMode CONSTANT)
    Q_PROPERTY(QString dashboard READ dashboard CONSTANT)
    Q_PROPERTY(QString emptyCart READ emptyCart CONSTANT)
    Q_PROPERTY(QString enableDarkAppearance READ enableDarkAppearance CONSTANT)
    Q_PROPERTY(QString exportPdf READ exportPdf CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString fontSize READ fontSize CONSTANT)
    Q_PROPERTY(QString headingText READ headingText CONSTANT)
    Q_PROPERTY(QString khata READ khata CONSTANT)
    Q_PROPERTY(QString matchDeviceSettings READ matchDeviceSettings CONSTANT)
    Q_PROPERTY(QString noCustomers READ noCustomers CONSTANT)
    Q_PROPERTY(QString noData READ noData CONSTANT)
    Q_PROPERTY(QString noProducts READ noProducts CONSTANT)
    Q_PROPERTY(QString noSalesData READ noSalesData CONSTANT)
    Q_PROPERTY(QString ownerName READ ownerName CONSTANT)
    Q_PROPERTY(QString pay READ pay CONSTANT)
    Q_PROPERTY(QString preview READ preview CONSTANT)
    Q_PROPERTY(QString previewBodyText READ previewBodyText CONSTANT)
    Q_PROPERTY(QString primary READ primary CONSTANT)
    Q_PROPERTY(QString primaryColor READ primaryColor CONSTANT)
    Q_PROPERTY(QString products READ products CONSTANT)
    Q_PROPERTY(QString reports READ reports CONSTANT)
    Q_PROPERTY(QString reset READ reset CONSTANT)
    Q_PROPERTY(QString searchProducts READ searchProducts CONSTANT)
    Q_PROPERTY(QString secondary READ secondary CONSTANT)
    Q_PROPERTY(QString settings READ settings CONSTANT)
    Q_PROPERTY(QString share READ share CONSTANT)
    Q_PROPERTY(QString shopName READ shopName CONSTANT)
    Q_PROPERTY(QString sizeCompact READ sizeCompact CONSTANT)
    Q_PROPERTY(QString sizeLarge READ sizeLarge CONSTANT)
    Q_PROPERTY(QString sizeSmall READ sizeSmall CONSTANT)
    Q_PROPERTY(QString somethingWentWrong READ somethingWentWrong CONSTANT)
    Q_PROPERTY(QString themeMode READ themeMode CONSTANT)
    Q_PROPERTY(QString themeSettings READ themeSettings CONSTANT)
    Q_PROPERTY(QString thisMonth READ thisMonth CONSTANT)
    Q_PROPERTY(QString thisWeek READ thisWeek CONSTANT)
    Q_PROPERTY(QString today READ today CONSTANT)
    Q_PROPERTY(QString topSellingProducts READ topSellingProducts CONSTANT)
    Q_PROPERTY(QString total READ total CONSTANT)
    Q_PROPERTY(QString totalSales READ totalSales CONSTANT)
    Q_PROPERTY(QString udhar READ udhar CONSTANT)
    Q_PROPERTY(QString upi READ upi CONSTANT)
    Q_PROPERTY(QString useSystemTheme READ useSystemTheme CONSTANT)

public:
    // The default locale is named "en_US", which is cut to "en"; `Localization` relies on this
    // default for its member. An unsupported locale is accepted too: French stores "fr", finds no
    // map and shows English texts, yet `localeName()` still says "fr". Ask `isSupported` first
    // where that matters.
    explicit AppLocalizations(const QLocale& locale = QLocale(QLocale::English));

    // The languages the application offers, in order.
    static QStringList supportedLanguages();
    // Only the language counts; country and script are not looked at.
    static bool isSupported(const QLocale& locale);

    // The locale as it was passed in, so a country such as the one in "hi_IN" is still there.
    QLocale locale() const { return m_locale; }
    // The language part alone, "hi" for "hi_IN". The same string selects the map in the table, so
    // it has to match the table's codes exactly.
    QString localeName() const { return m_language; }

    // Keys are compared exactly, case included, and a miss raises no error: a mistyped key simply
    // appears as the text. It is not invokable, so QML reaches the texts through the properties
    // and `unitsSold`.
    QString translate(const QString& key) const;
    // A method and not a property because the text needs a number. The count is not checked; zero
    // or a negative value is written as it is.
    Q_INVOKABLE QString unitsSold(int count) const;

    // From here to `useSystemTheme`, each getter passes its own name as the key, so property,
    // getter and table row share one spelling. Renaming a row without its getter still compiles,
    // but the screen would then show the bare key. The lookup runs again on each read; nothing is
    // cached in the object.
    QString address() const { return translate(QStringLiteral("address")); }
    QString addCustomer() const { return translate(QStringLiteral("addCustomer")); }
    QString addFirstCustomer() const { return translate(QStringLiteral("addFirstCustomer")); }
    QString addFirstProduct() const { return translate(QStringLiteral("addFirstProduct")); }
    QString addProduct() const { return translate(QStringLiteral("addProduct")); }
    QString appName() const { return translate(QStringLiteral("appName")); }
    QString averageBill() const { return translate(QStringLiteral("averageBill")); }
    QString billing() const { return translate(QStringLiteral("billing")); }
    QString cash() const { return translate(QStringLiteral("cash")); }
    QString clear() const { return translate(QStringLiteral("clear")); }
    QString darkMode() const { return translate(QStringLiteral("darkMode")); }
    QString dashboard() const { return translate(QStringLiteral("dashboard")); }
    QString emptyCart() const { return translate(QStringLiteral("emptyCart")); }
    QString enableDarkAppearance() const { return translate(QStringLiteral("enableDarkAppearance")); }
    QString exportPdf() const { return translate(QStringLiteral("exportPdf")); }
    QString fontFamily() const { return translate(QStringLiteral("fontFamily")); }
    QString fontSize() const { return translate(QStringLiteral("fontSize")); }
    QString headingText() const { return translate(QStringLiteral("headingText")); }
    QString khata() const { return translate(QStringLiteral("khata")); }
    QString matchDeviceSettings() const { return translate(QStringLiteral("matchDeviceSettings")); }
    QString noCustomers() const { return translate(QStringLiteral("noCustomers")); }
    QString noData() const { return translate(QStringLiteral("noData")); }
    QString noProducts() const { return translate(QStringLiteral("noProducts")); }
    QString noSalesData() const { return translate(QStringLiteral("noSalesData")); }
    QString ownerName() const { return translate(QStringLiteral("ownerName")); }
    QString pay() const { return translate(QStringLiteral("pay")); }
    QString preview() const { return translate(QStringLiteral("preview")); }
    QString previewBodyText() const { return translate(QStringLiteral("previewBodyText")); }
    QString primary() const { return translate(QStringLiteral("primary")); }
    QString primaryColor() const { return translate(QStringLiteral("primaryColor")); }
    QString products() const { return translate(QStringLiteral("products")); }
    QString reports() const { return translate(QStringLiteral("reports")); }
    QString reset() const { return translate(QStringLiteral("reset")); }
    QString searchProducts() const { return translate(QStringLiteral("searchProducts")); }
    QString secondary() const { return translate(QStringLiteral("secondary")); }
    QString settings() const { return translate(QStringLiteral("settings")); }
    QString share() const { return translate(QStringLiteral("share")); }
    QString shopName() const { return translate(QStringLiteral("shopName")); }
    QString sizeCompact() const { return translate(QStringLiteral("sizeCompact")); }
    QString sizeLarge() const { return translate(QStringLiteral("sizeLarge")); }
    QString sizeSmall() const { return translate(QStringLiteral("sizeSmall")); }
    QString somethingWentWrong() const { return translate(QStringLiteral("somethingWentWrong")); }
    QString themeMode() const { return translate(QStringLiteral("themeMode")); }
    QString themeSettings() const { return translate(QStringLiteral("themeSettings")); }
    QString thisMonth() const { return translate(QStringLiteral("thisMonth")); }
    QString thisWeek() const { return translate(QStringLiteral("thisWeek")); }
    QString today() const { return translate(QStringLiteral("today")); }
    QString topSellingProducts() const { return translate(QStringLiteral("topSellingProducts")); }
    QString total() const { return translate(QStringLiteral("total")); }
    QString totalSales() const { return translate(QStringLiteral("totalSales")); }
    QString udhar() const { return translate(QStringLiteral("udhar")); }
    QString upi() const { return translate(QStringLiteral("upi")); }
    QString useSystemTheme() const { return translate(QStringLiteral("useSystemTheme")); }

    // Compares the language and ignores the rest of the locale: "hi" equals "hi_IN" because both
    // show the same texts. `Localization::setLanguage` uses this to skip needless updates, so
    // after such a change the earlier locale stays in place.
    bool operator==(const AppLocalizations& other) const { return m_language == other.m_language; }

private:
    QLocale m_locale;
    // Derived from the locale in the constructor and not recomputed on reads; copying or assigning
    // an object carries both fields together, which keeps them in step.
    QString m_language;
};

// Lets a QVariant hold the class; it has to stand after the complete class definition and outside
// any namespace.
Q_DECLARE_METATYPE(AppLocalizations)

// The language table: every key in the table's order, and each language's text map.
namespace AppLocalizationTable {
// Both functions return references to data that is built once and then kept, so callers need not
// copy the result.
const QStringList& keys();
// Empty for a language the table does not hold.
const QHash<QString, QString>& texts(const QString& language);
}
