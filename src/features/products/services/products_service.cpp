/*
 * Turns product models, field maps and stock changes into document writes on one store's
 * collection. Each public write awaits the guard first, builds its map and then commits, so a
 * refusal leaves the coroutine before the collection is touched. Single adds, edits and stock
 * adjustments go through commitWithOfflineFallback, while deletes, decrements and batches await
 * the database itself. Stock moves by increments in adjustStock and writeDecrement, so concurrent
 * changes add up instead of overwriting each other.
 */
#include "features/products/services/products_service.h"

#include "features/onboarding/services/onboarding_service.h"

#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database_error.h"
#include "core/utils/identifiers.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "core/data/offline_commit.h"


namespace {
const QString route = QStringLiteral("/products");
}

// The path is built in the initializer list, so a missing or empty store id throws here and no
// service without a collection can exist.
ProductsService::ProductsService(const AppDatabase& database, const ModuleMutationGuard& guard, Clock& clock,
                                 bool demo, const std::optional<QString>& storeId)
    : m_database(database), m_guard(guard), m_clock(clock), m_demo(demo),
      m_collection(database.database().collection(productsPath(storeId)))
{
}

QString ProductsService::productsPath(const std::optional<QString>& storeId)
{
    if (!storeId || storeId->isEmpty())
        throw DatabaseError(DatabaseError::Kind::State, QStringLiteral("Cannot access products: no user signed in"));
    return QStringLiteral("users/") + *storeId + QStringLiteral("/products");
}

QVariant ProductsService::sanitizeImageUrl(const std::optional<QString>& url)
{
    if (!url)
        return QVariant();
    const QString trimmed = url->trimmed();
    if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")))
        return trimmed;
    return QVariant();
}

QCoro::Task<> ProductsService::commitWithOfflineFallback(QCoro::Task<> write)
{
    // A demo awaits the write directly, with no time limit and no timeout line.
    if (m_demo) {
        co_await std::move(write);
        co_return;
    }
    const QString timeoutLine = QStringLiteral("⚠️ Product write timed out; treating as queued local write");
    // The leading :: is needed: inside the class the plain name finds this member, which hides the
    // free function.
    co_await ::commitWithOfflineFallback(std::move(write), m_clock, timeoutLine);
}

QCoro::Task<QString> ProductsService::addProduct(ProductModel product)
{
    co_await m_guard.requireAction(route, PermissionAction::create);
    // The id is made on the device before the write, so the caller gets it even when the write
    // only counts as queued.
    const QString id = generateSafeId(QStringLiteral("product"), m_clock);
    QVariantMap data = product.toFirestore();
    if (!m_demo) {
        data.insert(QStringLiteral("createdAt"), QVariant::fromValue(m_clock.now()));
        data.insert(QStringLiteral("imageUrl"), sanitizeImageUrl(product.imageUrl));
    }
    co_await commitWithOfflineFallback(m_collection.doc(id).set(data));
    // Reached once the write is acknowledged or counted as queued; a write that throws skips it.
    if (!m_demo)
        OnboardingService::markFirstProductAddedInCurrent();
    co_return QString(id);
}

QCoro::Task<> ProductsService::updateProduct(ProductModel product)
{
    co_await m_guard.requireAction(route, PermissionAction::update);
    QVariantMap data = product.toFirestore();
    if (!m_demo)
        data.insert(QStringLiteral("imageUrl"), sanitizeImageUrl(product.imageUrl));
    co_await commitWithOfflineFallback(m_collection.doc(product.id).update(data));
}

QCoro::Task<> ProductsService::updateProductFields(QString productId, QVariantMap fields)
{
    co_await m_guard.requireAction(route, PermissionAction::update);
    // The address is only cleaned when the caller passed the key. Adding it unasked would
    // overwrite the stored image with null. A null value reads as an empty string here and is
    // written as null.
    if (!m_demo && fields.contains(QStringLiteral("imageUrl")))
        fields.insert(QStringLiteral("imageUrl"), sanitizeImageUrl(fields.value(QStringLiteral("imageUrl")).toString()));
    co_await commitWithOfflineFallback(m_collection.doc(productId).update(fields));
}

QCoro::Task<> ProductsService::adjustStock(QString productId, qint64 difference)
{
    co_await m_guard.requireAction(route, PermissionAction::update);
    const Database database = m_collection.doc(productId).database();
    QVariantMap change;
    // With 10 in stock, a difference of -3 and a sale of 2 made meanwhile end at 5 in either
    // order; writing an absolute 7 could undo the sale.
    change.insert(QStringLiteral("stock"), AppFieldValue::increment(database, QVariant::fromValue(difference)));
    change.insert(QStringLiteral("updatedAt"), QVariant::fromValue(m_clock.now()));
    co_await commitWithOfflineFallback(m_collection.doc(productId).update(change));
}

QCoro::Task<> ProductsService::deleteProduct(QString productId)
{
    co_await m_guard.requireAction(route, PermissionAction::delete_);
    // Awaited without the offline fallback, so the caller resumes only when the removal itself
    // finishes or fails.
    co_await m_collection.doc(productId).remove();
}

QCoro::Task<> ProductsService::decrementStock(QString productId, qint64 quantity)
{
    co_await m_guard.requireAction(route, PermissionAction::update);
    co_await writeDecrement(productId, quantity);
}

QCoro::Task<> ProductsService::decrementStockForSale(QString productId, qint64 quantity)
{
    co_await m_guard.requireAction(QStringLiteral("/billing"), PermissionAction::create);
    co_await writeDecrement(productId, quantity);
}

// Checks no permission itself: each caller must pass its own guard first, as the two decrement
// methods do with different rights. The quantity is given as a positive number and negated here,
// so 3 lowers the stock by 3.
QCoro::Task<> ProductsService::writeDecrement(QString productId, qint64 quantity)
{
    const Database database = m_collection.doc(productId).database();
    QVariantMap change;
    change.insert(QStringLiteral("stock"), AppFieldValue::increment(database, QVariant::fromValue(-quantity)));
    co_await m_collection.doc(productId).update(change);
}

QCoro::Task<qsizetype> ProductsService::addProductsBatch(QList<ProductModel> products, Progress onProgress)
{
    co_await m_guard.requireAction(route, PermissionAction::create);
    const qsizetype total = products.size();
    qsizetype written = 0;
    // The document "_" only serves to reach the database handle; nothing is written to it.
    const Database database = m_collection.doc(QStringLiteral("_")).database();
    SafeIdBatch ids(QStringLiteral("product"), m_clock);
    // With 1000 products the batches hold 490, 490 and 20, and progress reports 490, 980 and 1000
    // of 1000. An empty list skips the loop and returns 0.
    for (qsizetype offset = 0; offset < total; offset += batchLimit) {
        WriteBatch batch = database.batch();
        const qsizetype end = std::min(total, offset + qsizetype(batchLimit));
        for (qsizetype i = offset; i < end; ++i) {
            QVariantMap data = products[i].toFirestore();
            data.insert(QStringLiteral("createdAt"), QVariant::fromValue(m_clock.now()));
            batch.set(m_collection.doc(ids.next()), data);
        }
        co_await batch.commit();
        // Counted only after the commit, so progress never includes a batch that failed.
        written += end - offset;
        if (onProgress && !m_demo)
            onProgress(written, total);
    }
    // A demo writes in memory at once and reports a single time, even for an empty list.
    if (m_demo && onProgress)
        onProgress(written, total);
    co_return written;
}
