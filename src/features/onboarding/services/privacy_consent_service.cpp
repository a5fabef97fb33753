/*
 * Asks for consent to the current policy version, stores the acceptance, and builds the export of
 * a user's data. showIfRequired runs check once at a time per user; check only opens the dialog,
 * and accept is what makes needsConsent turn false. The export runs from exportAllUserData through
 * gatherExport, which calls gatherTree for the user's profile and again for each owned store.
 * Timestamps stay as stored until the finished tree is converted and encoded in one pass.
 */
#include "features/onboarding/services/privacy_consent_service.h"

#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/query.h"
#include "core/data/offline_storage_service.h"
#include "core/platform/identity_service.h"
#include "core/platform/key_value_store.h"
#include "core/services/diagnostics/error_logging_service.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "core/utils/ordered_json.h"
#include "features/onboarding/services/export_json.h"
#include "features/permissions/services/store_access.h"

#include <QDebug>
#include <stdexcept>

QCoro::Task<> PrivacyConsentService::showIfRequired(std::optional<QString> acceptedVersion, QString userId,
                                                    OpenDialog openDialog)
{
    return m_inFlight.run(userId, [&] { return check(acceptedVersion, userId, openDialog); });
}

// Versions are compared as exact text, so a stored "0.9" or "1.0.0" asks again while
// currentVersion is "1.0". The device key answers for a profile that does not hold the acceptance
// yet.
bool PrivacyConsentService::needsConsent(const std::optional<QString>& acceptedVersion, const QString& userId) const
{
    if (acceptedVersion == QLatin1String(currentVersion))
        return false;
    const KeyValueStore* device = m_settingsStore.preferences();
    return !device || device->string(localKey(userId)) != QLatin1String(currentVersion);
}

// Stores nothing itself: if the dialog closes without accept being called, the next check asks
// again. An empty openDialog ends the check quietly.
QCoro::Task<> PrivacyConsentService::check(std::optional<QString> acceptedVersion, QString userId,
                                           OpenDialog openDialog) const
{
    if (!needsConsent(acceptedVersion, userId) || !openDialog)
        co_return;
    co_await openDialog();
}

// The device key is written first and on its own, so the user is not asked again on this device
// even when the profile write fails or there is no database.
QCoro::Task<> PrivacyConsentService::accept(QString userId) const
{
    if (KeyValueStore* device = m_settingsStore.preferences()) {
        try {
            co_await device->setString(localKey(userId), QString::fromLatin1(currentVersion));
        } catch (...) {
        }
    }
    const Database database = m_database.database();
    ErrorLoggingService& errorLog = m_errorLog;
    QString failure;
    try {
        if (!database.isValid())
            throw std::runtime_error("No database to save the consent in");
        const QVariantMap consent{{QStringLiteral("consentVersion"), QString::fromLatin1(currentVersion)},
                                  {QStringLiteral("consentedAt"), AppFieldValue::serverTimestamp(database)}};
        // Merged, so the profile's other fields stay.
        QCoro::Task<> write = database.doc(QStringLiteral("users/") + userId).set(consent, SetOptions::merged());
        co_await withTimeout(std::move(write), writeLimit, m_clock);
        co_return;
    } catch (const TimeoutError&) {
        co_return; // queued: the client sends it once the server answers
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    qDebug().noquote() << QStringLiteral("Consent: save failed: ") + failure;
    const QVariantMap context{{QStringLiteral("context"), QStringLiteral("privacy consent save")}};
    errorLog.logError(failure, context, std::nullopt, ErrorSeverity::warning);
}

// The signed-in check stands outside the try, so "Not authenticated" is thrown without being
// printed. Failures while gathering are printed and then passed on unchanged.
QCoro::Task<QString> PrivacyConsentService::exportAllUserData() const
{
    const std::optional<QString> uid = m_activeStore.signedInUserId();
    if (!uid || uid->isEmpty())
        throw std::runtime_error("Not authenticated");
    try {
        QString text = co_await gatherExport(*uid);
        co_return text;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Data export failed: ") + errorText(std::current_exception());
        throw;
    }
}

namespace {
// Each document becomes an ordered object wrapped in a variant, in the order the query returns
// them; one without data keeps its id with no other fields. The query's limit is the caller's to
// set.
QCoro::Task<QVariantList> documentsOf(Query query)
{
    const QuerySnapshot snapshot = co_await query.get();
    QVariantList documents;
    for (const DocumentSnapshot& document : snapshot.docs())
        documents.append(QVariant::fromValue(ExportJson::documentObject(document.id(), document.data().value_or(QVariantMap()))));
    co_return documents;
}
}

// Appends "profile", then the collections in the order of exportedCollections, then
// "customerTransactions". Parts with no documents are left out instead of appearing as empty
// lists. The reads run one after another, and a failure in one ends the whole export.
QCoro::Task<OrderedJson::Object> PrivacyConsentService::gatherTree(QString path) const
{
    const Database database = m_database.database();
    OrderedJson::Object result;
    const DocumentSnapshot profile = co_await database.doc(path).get();
    if (profile.exists())
        result.append({QStringLiteral("profile"), profile.data().value()});
    for (const QString& name : exportedCollections) {
        const Query query = database.collection(path + QLatin1Char('/') + name).limit(documentLimit);
        const QVariantList documents = co_await documentsOf(query);
        if (!documents.isEmpty())
            result.append({name, documents});
    }
    // These are the entries at customers/<id>/transactions, apart from the "transactions"
    // collection directly under `path`. They are grouped by customer id, up to ledgerLimit for
    // each customer. A customer without entries gets no key here but is still listed under
    // "customers".
    OrderedJson::Object ledgers;
    const Query customersQuery = database.collection(path + QStringLiteral("/customers")).limit(documentLimit);
    const QuerySnapshot customers = co_await customersQuery.get();
    for (const DocumentSnapshot& customer : customers.docs()) {
        const Query ledgerQuery = customer.reference().collection(QStringLiteral("transactions")).limit(ledgerLimit);
        const QVariantList entries = co_await documentsOf(ledgerQuery);
        if (!entries.isEmpty())
            ledgers.append({customer.id(), entries});
    }
    if (!ledgers.isEmpty())
        result.append({QStringLiteral("customerTransactions"), QVariant::fromValue(ledgers)});
    co_return OrderedJson::Object(result);
}

QCoro::Task<QString> PrivacyConsentService::gatherExport(QString uid) const
{
    const Database database = m_database.database();
    if (!database.isValid())
        throw std::runtime_error("No database to export from");
    // A missing identity service, nobody signed in there, or an empty address all end as nullopt,
    // which the metadata writes as an explicit null so that the "email" key is present.
    const std::optional<QString> email =
        m_identity && m_identity->currentUser() && !m_identity->currentUser()->email.isEmpty()
            ? std::optional(m_identity->currentUser()->email)
            : std::nullopt;
    // Taken before the first read, so "exportedAt" is when gathering began, not when it ended.
    const QDateTime exportedAt = m_clock.nowDateTime();

    OrderedJson::Object result = co_await gatherTree(QStringLiteral("users/") + uid);
    // The stores with an id of their own that the user owns, by their store documents: a store
    // the user only works in stays out.
    OrderedJson::Object stores;
    const Query listQuery = database.collection(StoreAccess::storeListPath(uid)).limit(documentLimit);
    const QuerySnapshot listed = co_await listQuery.get();
    for (const DocumentSnapshot& entry : listed.docs()) {
        const QString storeId = entry.id();
        // The user's own profile tree already forms the top level of the result, so listing it
        // again under "stores" would export it twice.
        if (storeId == uid)
            continue;
        // Read ahead of gatherTree because ownership is decided from the store's own document: a
        // listed store that fails the test has none of its collections read.
        const DocumentSnapshot store = co_await database.doc(QStringLiteral("users/") + storeId).get();
        if (!StoreAccess::isStoreOwner(storeId, uid, store.data()))
            continue;
        const OrderedJson::Object tree = co_await gatherTree(QStringLiteral("users/") + storeId);
        stores.append({storeId, QVariant::fromValue(tree)});
    }
    if (!stores.isEmpty())
        result.append({QStringLiteral("stores"), QVariant::fromValue(stores)});
    const OrderedJson::Object metadata{
        {QStringLiteral("exportedAt"), exportedAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))},
        {QStringLiteral("userId"), uid},
        {QStringLiteral("email"), email ? QVariant(*email) : QVariant::fromValue(nullptr)},
        {QStringLiteral("appVersion"), QString::fromLatin1(productName)}};
    result.append({QStringLiteral("exportMetadata"), QVariant::fromValue(metadata)});
    // convertTimestamps works at any depth, so this one call covers the profile, the ledgers and
    // the nested stores. It has to come before encode, while the values still have their types.
    co_return OrderedJson::encode(ExportJson::convertTimestamps(QVariant::fromValue(result)));
}
