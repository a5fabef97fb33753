// A list of records applied to a RecordList: each change of the list reaches a view as the
// exact row signals it needs, and nothing for a list that did not change.
#include "core/providers/record_list_model.h"
#include "models/product_model.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// "a:1 b:4" is product a with 1 in stock, then b with 4; the name follows the id.
QList<ProductModel> productsOf(const QString& spec)
{
    QList<ProductModel> products;
    // Skipping empty parts makes the empty spec an empty list, which the "first list" and "remove
    // all" rows rely on.
    for (const QString& entry : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u':');
        ProductModel product;
        product.id = parts.at(0);
        product.name = parts.at(0).toUpper();
        // An entry without a colon gets stock 1, so "a" and "a:1" give equal records and a row
        // that names ids only never brings in a field change.
        product.stock = parts.size() > 1 ? parts.at(1).toLongLong() : 1;
        products.append(product);
    }
    return products;
}

QString specOf(const QList<ProductModel>& products)
{
    QStringList entries;
    for (const ProductModel& product : products)
        entries.append(product.id + u':' + QString::number(product.stock));
    return entries.join(u' ');
}

// The same, read through the model's roles as a view reads them.
QString specOf(const RecordListModel& model)
{
    QStringList entries;
    // The roles are looked up by name, so the text does not depend on the numbers the model gives
    // them.
    const int idRole = model.roleOf("id");
    const int stockRole = model.roleOf("stock");
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        entries.append(index.data(idRole).toString() + u':' + index.data(stockRole).toString());
    }
    return entries.join(u' ');
}

// The insert, remove and move signals of QAbstractItemModel all carry the parent first, then the
// first and last row, so arguments 1 and 2 are the range in each of them. Row 2 alone reads "2-2".
QString rangeOf(const QList<QVariant>& signal) { return QStringLiteral("%1-%2").arg(signal.at(1).toInt()).arg(signal.at(2).toInt()); }

}  // namespace

class TestRecordListModel : public QObject
{
    Q_OBJECT

private slots:
    // The expected signals are grouped by kind, in the order removed, inserted, moved, changed,
    // reset, because the test collects them that way. Within one kind they stand in the order they
    // were emitted.
    void snapshotChangesGiveTheRowSignals_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("signalsSeen");

        QTest::newRow("first list") << "" << "a b c" << QStringList{"inserted 0-2"};
        QTest::newRow("insert") << "a c" << "a b c" << QStringList{"inserted 1-1"};
        // Each range counts the rows already put in: a at row 0 turns "b" into "a b", so c then
        // lands at row 2, not row 1.
        QTest::newRow("insert at both ends") << "b" << "a b c" << QStringList{"inserted 0-0", "inserted 2-2"};
        QTest::newRow("remove") << "a b c" << "a c" << QStringList{"removed 1-1"};
        // Taking e at row 4 first leaves b and c at rows 1-2. Removing from the front would shift
        // e to row 2 and give other numbers.
        QTest::newRow("remove runs, the last first") << "a b c d e" << "a d" << QStringList{"removed 4-4", "removed 1-2"};
        QTest::newRow("remove all") << "a b" << "" << QStringList{"removed 0-1"};
        QTest::newRow("reorder") << "a b c" << "c a b" << QStringList{"moved 2-2 to 0"};
        // Rows are settled from the top: c moves from 2 to 0 and gives "c a b", then b moves from
        // 2 to 1 and gives "c b a". The last row needs no move.
        QTest::newRow("reverse") << "a b c" << "c b a" << QStringList{"moved 2-2 to 0", "moved 2-2 to 1"};
        // The whole record is a role too, so a changed stock names both roles, while the untouched
        // name is left out.
        QTest::newRow("one field changed") << "a:1 b:1 c:1" << "a:1 b:4 c:1" << QStringList{"changed 1 record,stock"};
        QTest::newRow("same list again") << "a:1 b:2 c:3" << "a:1 b:2 c:3" << QStringList{};
        // The move comes first, so the change is reported at b's new row 0 and not at its old row
        // 1.
        QTest::newRow("moved and changed") << "a:1 b:1" << "b:2 a:1" << QStringList{"moved 1-1 to 0", "changed 0 record,stock"};
        // Removing b leaves "a c", inserting x at row 1 gives "a x c", and c changes from 1 to 5
        // at row 2.
        QTest::newRow("remove, insert and change") << "a:1 b:1 c:1" << "a:1 x:1 c:5"
                                                   << QStringList{"removed 1-1", "inserted 1-1", "changed 2 record,stock"};
        // With the same id twice, an id no longer tells which row is meant, so a reset with no row
        // signals is expected.
        QTest::newRow("a repeated id shows afresh") << "a b" << "a a" << QStringList{"reset"};
    }

    void snapshotChangesGiveTheRowSignals()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, signalsSeen);

        RecordList<ProductModel> model;
        model.setRecords(productsOf(before));
        // The spies are attached after the first list is set, so they hold only what the second
        // list causes.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        model.setRecords(productsOf(after));

        QStringList seen;
        for (const QList<QVariant>& signal : std::as_const(removed))
            seen.append(QStringLiteral("removed ") + rangeOf(signal));
        for (const QList<QVariant>& signal : std::as_const(inserted))
            seen.append(QStringLiteral("inserted ") + rangeOf(signal));
        // Argument 4 of rowsMoved is the destination row. The expected moves all go upwards, where
        // it equals the row the record ends on.
        for (const QList<QVariant>& signal : std::as_const(moved))
            seen.append(QStringLiteral("moved %1 to %2").arg(rangeOf(signal)).arg(signal.at(4).toInt()));
        const QHash<int, QByteArray> roleNames = model.roleNames();
        for (const QList<QVariant>& signal : std::as_const(changed)) {
            const QModelIndex from = signal.at(0).toModelIndex();
            // Both corners must be the same index: a change is announced for one row at a time,
            // and the row number below then tells it all.
            QCOMPARE(signal.at(1).toModelIndex(), from);
            QStringList roles;
            for (int role : signal.at(2).value<QList<int>>())
                roles.append(QString::fromLatin1(roleNames.value(role)));
            seen.append(QStringLiteral("changed %1 %2").arg(from.row()).arg(roles.join(u',')));
        }
        for (qsizetype i = 0; i < reset.size(); ++i)
            seen.append(QStringLiteral("reset"));
        QCOMPARE(seen, signalsSeen);

        // Whatever the signals, the rows end as the list given, and count follows them.
        QCOMPARE(model.records(), productsOf(after));
        // Read by property name, as a QML binding would, so a missing or renamed property fails
        // here as well.
        QCOMPARE(model.property("count").toInt(), productsOf(after).size());
        QCOMPARE(specOf(model), specOf(productsOf(after)));
    }

    void rolesAreTheRecordsProperties()
    {
        RecordList<ProductModel> model;
        model.setRecords(productsOf("naan:7"));
        const QHash<int, QByteArray> roles = model.roleNames();
        for (const char* name : {"id", "name", "price", "stock", "isAvailable", "dietaryTag", "record"})
            QVERIFY2(roles.values().contains(name), name);
        QCOMPARE(model.roleOf("unknown"), -1);

        const QModelIndex row = model.index(0);
        QCOMPARE(row.data(model.roleOf("name")).toString(), QStringLiteral("NAAN"));
        QCOMPARE(row.data(model.roleOf("stock")).toLongLong(), 7);
        QCOMPARE(row.data(model.roleOf("dietaryTag")).toString(), QStringLiteral("none"));
        QCOMPARE(row.data(RecordListModel::RecordRole).value<ProductModel>(), productsOf("naan:7").first());
        // Row 1 lies past the only record, so the model gives an invalid index, and that yields an
        // invalid value instead of a crash.
        QVERIFY(!model.index(1).data(model.roleOf("name")).isValid());
    }

    void countIsAnnouncedWhenItChanges()
    {
        RecordList<ProductModel> model;
        QSignalSpy count(&model, &RecordListModel::countChanged);
        model.setRecords(productsOf("a b"));
        // Order and stock change here but there are still two rows, so the count signal stays at
        // the one from the first list.
        model.setRecords(productsOf("b:3 a"));
        QCOMPARE(count.size(), 1);
        model.setRecords(productsOf("a"));
        QCOMPARE(count.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRecordListModel)
#include "tst_record_list_model.moc"
