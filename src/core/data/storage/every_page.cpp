/*
 * Reads a whole query result in pages, each starting after the last document of the one before.
 * readEveryCreatedBetween only adds the date bounds and the order, then hands the query to
 * readEveryPage.
 */
#include "core/data/storage/every_page.h"

QCoro::Task<QList<DocumentSnapshot>> readEveryPage(Query ordered, int pageSize)
{
    const Query period = ordered.limit(pageSize);
    QList<DocumentSnapshot> documents;
    std::optional<DocumentSnapshot> last;
    for (;;) {
        const Query page = last ? period.startAfterDocument(*last) : period;
        const QuerySnapshot snapshot = co_await page.get();
        documents += snapshot.docs();
        // A short page is the last. 1000 documents at 500 a page take a third, empty read to end
        // the loop. pageSize must be above zero, or last() below would meet an empty page.
        if (snapshot.size() < pageSize)
            break;
        last = snapshot.docs().last();
    }
    co_return QList<DocumentSnapshot>(documents);
}

QCoro::Task<QList<DocumentSnapshot>> readEveryCreatedBetween(Query collection, Timestamp start, Timestamp end,
                                                              bool endIncluded, int pageSize)
{
    const QString createdAt = QStringLiteral("createdAt");
    const Query period =
        collection.where(createdAt, FilterOperator::IsGreaterThanOrEqualTo, QVariant::fromValue(start))
            .where(createdAt, endIncluded ? FilterOperator::IsLessThanOrEqualTo : FilterOperator::IsLessThan,
                   QVariant::fromValue(end))
            .orderBy(createdAt, true);
    co_return co_await readEveryPage(period, pageSize);
}
