/*
 * Checks the translation tables directly, then the lookups built on them. The table tests
 * establish that each supported language is complete; the later ones go through AppLocalizations
 * with a locale and cover country variants, fallbacks, number texts and the properties. The cases
 * share no state, so they can run in any order.
 */
#include "l10n/app_localizations.h"

#include <QMetaProperty>
#include <QTest>

class TestAppLocalizations : public QObject
{
    Q_OBJECT
private slots:
    void everyLanguageHoldsEveryKey()
    {
        const QStringList& keys = AppLocalizationTable::keys();
        // The count and the two end keys are fixed here, so adding a key or changing which comes
        // first or last means changing these lines too.
        QCOMPARE(keys.size(), 203);
        QCOMPARE(keys.first(), QStringLiteral("appName"));
        QCOMPARE(keys.last(), QStringLiteral("comingSoon"));
        for (const QString& language : AppLocalizations::supportedLanguages()) {
            const auto& texts = AppLocalizationTable::texts(language);
            QCOMPARE(texts.size(), keys.size());
            // A missing key reads as an empty text, so this one check catches both a key left out
            // and a key left blank.
            for (const QString& key : keys)
                QVERIFY2(!texts.value(key).isEmpty(), qPrintable(language + ":" + key));
        }
        // The table itself gives nothing for an unknown language; falling back to English is left
        // to AppLocalizations, as the "fr" row below shows.
        QVERIFY(AppLocalizationTable::texts("fr").isEmpty());
    }

    void texts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("en credit") << "en" << "udhar" << "Credit";
        QTest::newRow("hi credit") << "hi" << "udhar" << "उधार";
        QTest::newRow("en menu") << "en" << "products" << "Menu";
        QTest::newRow("hi with country") << "hi_IN" << "billing" << "बिलिंग";
        QTest::newRow("te billing") << "te" << "billing" << "బిల్లింగ్";
        // The joiner is invisible in an editor, so it is written as an escape; a text without it
        // would look much the same but compare unequal.
        QTest::newRow("te dashboard with ZWNJ") << "te" << "dashboard" << QString::fromUtf8("డాష్\u200cబోర్డ్");
        // Each language's name is written in its own script whatever the current locale, so users
        // can find theirs in any language.
        QTest::newRow("en name in en") << "en" << "hindi" << "हिंदी";
        QTest::newRow("te name in hi") << "hi" << "telugu" << "తెలుగు";
        QTest::newRow("english in te") << "te" << "english" << "English";
        QTest::newRow("unsupported falls back to English") << "fr" << "billing" << "Billing";
        QTest::newRow("unknown key is the key") << "hi" << "noSuchKey" << "noSuchKey";
        // translate() leaves the placeholder alone; filling in the number is up to the caller.
        QTest::newRow("placeholder kept") << "en" << "billNumber" << "Bill #{number}";
        QTest::newRow("hi theme page") << "hi" << "themeSettings" << "थीम सेटिंग्स";
    }

    void texts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(AppLocalizations(QLocale(locale)).translate(key), text);
    }

    void unitsSold()
    {
        // Zero takes the same plural wording as other counts.
        QCOMPARE(AppLocalizations(QLocale("en")).unitsSold(0), QStringLiteral("0 units sold"));
        QCOMPARE(AppLocalizations(QLocale("hi")).unitsSold(12), QStringLiteral("12 यूनिट बिके"));
        QCOMPARE(AppLocalizations(QLocale("te")).unitsSold(3), QStringLiteral("3 యూనిట్లు అమ్ముడయ్యాయి"));
    }

    void gettersReadTheirKeys()
    {
        const AppLocalizations hindi(QLocale("hi"));
        const QMetaObject& meta = AppLocalizations::staticMetaObject;
        int getters = 0;
        // Starting at the offset leaves out properties inherited from a base, if there are any.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            // localeName is no translation key, so it cannot be compared with a lookup.
            if (QByteArray(property.name()) == "localeName")
                continue;
            ++getters;
            // A property must bear the exact name of its key. Hindi is used because a getter that
            // ignored the locale and gave English would then show up.
            QCOMPARE(property.readOnGadget(&hindi).toString(), hindi.translate(QString::fromLatin1(property.name())));
        }
        // Without the count, the loop would also pass if properties had vanished.
        QCOMPARE(getters, 53);
        QCOMPARE(hindi.total(), QStringLiteral("कुल"));
    }

    void supportedLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supported");
        QTest::newRow("en") << "en" << true;
        QTest::newRow("en_GB") << "en_GB" << true;
        QTest::newRow("hi_IN") << "hi_IN" << true;
        QTest::newRow("te") << "te" << true;
        // A language without a table is refused, while a country suffix on a supported one, as in
        // en_GB, does no harm.
        QTest::newRow("ta") << "ta" << false;
    }

    void supportedLocales()
    {
        QFETCH(QString, locale);
        QFETCH(bool, supported);
        QCOMPARE(AppLocalizations::isSupported(QLocale(locale)), supported);
    }
};

QTEST_GUILESS_MAIN(TestAppLocalizations)
#include "tst_app_localizations.moc"
