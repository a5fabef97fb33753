/*
 * Checks how DocumentWriter turns chained calls into a QVariantMap: which value kinds it stores,
 * and when a key is left out or written as null. Qt Test runs the private slots as tests and feeds
 * the rows of a _data slot to the slot of the same name.
 */
#include "domain/records/document_writer.h"

#include <QTest>

#include <cmath>

class TestDocumentWriter : public QObject
{
    Q_OBJECT
private slots:
    void keepsKindsApart()
    {
        DocumentWriter w;
        w.set("i", 3).set("l", qint64(4)).set("r", 3.0).set("b", true).set("t", Timestamp::fromMicroseconds(5))
            .set("days", QList<qint64>{1, 2}).set("tags", QStringList{"a"});
        const QVariantMap m = w.map();
        // An int is widened to 64 bits, while 3.0 stays a double although it is whole, so integers
        // and reals remain distinct kinds in the map.
        QCOMPARE(m["i"].metaType().id(), QMetaType::LongLong);
        QCOMPARE(m["l"].metaType().id(), QMetaType::LongLong);
        QCOMPARE(m["r"].metaType().id(), QMetaType::Double);
        QCOMPARE(m["b"].metaType().id(), QMetaType::Bool);
        QCOMPARE(m["t"].value<Timestamp>(), Timestamp::fromMicroseconds(5));
        QCOMPARE(m["days"].toList().at(1).metaType().id(), QMetaType::LongLong);
        QCOMPARE(m["tags"].metaType().id(), QMetaType::QVariantList);
    }

    void conditionalKeys_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("written");
        QTest::newRow("positive") << 0.01 << true;
        QTest::newRow("zero") << 0.0 << false;
        QTest::newRow("negative") << -1.0 << false;
        QTest::newRow("nan") << std::nan("") << false;
    }

    void conditionalKeys()
    {
        QFETCH(double, amount);
        QFETCH(bool, written);
        DocumentWriter w;
        w.setIfPositive("amount", amount);
        QCOMPARE(w.map().contains("amount"), written);
    }

    void absentOptionals()
    {
        DocumentWriter w;
        w.set("nullKey", std::optional<QString>()).setIfPresent("skipped", std::optional<QString>())
            .setIfPresent("kept", std::optional<qint64>(2)).set("first", QString("x"));
        // set() with an empty optional writes the key with a null but valid variant;
        // setIfPresent() writes no key. keys() reports insertion order, whereas the map itself
        // would sort first, kept, nullKey.
        QVERIFY(w.map().contains("nullKey"));
        QVERIFY(w.map()["nullKey"].isNull());
        QVERIFY(w.map()["nullKey"].isValid());
        QVERIFY(!w.map().contains("skipped"));
        QCOMPARE(w.map()["kept"], QVariant(qint64(2)));
        QCOMPARE(w.keys(), QStringList({"nullKey", "kept", "first"}));
    }
};

QTEST_GUILESS_MAIN(TestDocumentWriter)
#include "tst_document_writer.moc"
