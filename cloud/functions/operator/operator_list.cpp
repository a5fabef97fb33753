/*
 * Decides whether an address belongs to an operator by checking two lists: one fixed at
 * construction, the other replaced whenever the stored document is read. open() fills the second
 * from the store and follow() keeps it current through a change listener; both hand the document
 * to take(), the one place that assigns it. Updates and lookups may run on different threads, so a
 * mutex guards the stored list. Addresses are normalised on entry and again at lookup, which
 * leaves plain string matches.
 */
#include "functions/operator/operator_list.h"
#include "store/document_codec.h"
#include "store/remote_store.h"

#include "core/data/db/field_transform.h"

#include <QDebug>

const QString OperatorList::documentPath = QStringLiteral("app_config/super_admins");

namespace {

QVariant operatorWriteTime()
{
    return QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}});
}

}

OperatorList::OperatorList(const QStringList& deploymentEmails, const QString& primaryOwner)
    : m_primaryOwner(normalised(primaryOwner))
{
    // Empty and repeated addresses are dropped, so the list holds each address once. With owner "
    // Root " and addresses "ROOT", "ops" and "" it becomes "root", "ops".
    if (!m_primaryOwner.isEmpty())
        m_deployment.append(m_primaryOwner);
    for (const QString& email : deploymentEmails) {
        const QString address = normalised(email);
        if (!address.isEmpty() && !m_deployment.contains(address))
            m_deployment.append(address);
    }
}

QString OperatorList::normalised(const QString& email)
{
    return email.toLower().trimmed();
}

QString OperatorList::verifiedEmail(const QVariantMap& claims)
{
    // A missing claim converts to false, so such a token gives the empty address, which
    // isOperator() and isDeployment() refuse.
    if (!claims.value(QStringLiteral("email_verified")).toBool())
        return {};
    return normalised(claims.value(QStringLiteral("email")).toString());
}

QStringList OperatorList::emailsOf(const QVariantMap& document)
{
    QStringList emails;
    for (const QVariant& entry : document.value(QStringLiteral("emails")).toList()) {
        const QString address = normalised(entry.toString());
        if (!address.isEmpty())
            emails.append(address);
    }
    return emails;
}

bool OperatorList::isDeployment(const QString& email) const
{
    const QString address = normalised(email);
    return !address.isEmpty() && m_deployment.contains(address);
}

bool OperatorList::isOperator(const QString& email) const
{
    const QString address = normalised(email);
    if (address.isEmpty())
        return false;
    // Asked first and without the lock, since only the constructor changes this list. An address
    // on it passes even while the stored list is empty.
    if (m_deployment.contains(address))
        return true;
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_stored.contains(address);
}

QStringList OperatorList::stored() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_stored;
}

void OperatorList::take(const std::optional<QVariantMap>& document)
{
    // Worked out before the lock is taken, so readers wait only for the assignment. A missing
    // document empties the stored list.
    const QStringList emails = document ? emailsOf(*document) : QStringList();
    const std::lock_guard<std::mutex> lock(m_lock);
    m_stored = emails;
}

void OperatorList::follow(const std::shared_ptr<OperatorList>& list, RemoteStore& store)
{
    // The weak pointer keeps the listener from extending the list's life; lock() holds the list
    // for one call at most.
    store.addChangeListener([weak = std::weak_ptr<OperatorList>(list)](const QList<StoreChange>& changes) {
        const std::shared_ptr<OperatorList> list = weak.lock();
        if (!list)
            return;
        for (const StoreChange& change : changes) {
            if (change.path != documentPath)
                continue;
            // Caught per change: a document that cannot be decoded leaves the previously taken
            // list in force, and later changes are still handled.
            try {
                list->take(change.data ? std::optional<QVariantMap>(DocumentCodec::decode(*change.data, documentPath))
                                 : std::nullopt);
            } catch (const std::exception& error) {
                qWarning().noquote() << "⚠️ The operator list could not be read:" << error.what();
            }
        }
    });
}

QCoro::Task<void> OperatorList::open(RemoteStore& store)
{
    try {
        CommitRequest create;
        create.writes = {WriteOperation::set(documentPath,
                                             {{"emails", QVariantList{m_primaryOwner}},
                                              {"primaryOwner", m_primaryOwner},
                                              {"createdAt", operatorWriteTime()},
                                              {"updatedAt", operatorWriteTime()}},
                                             {})};
        create.preconditions = {CommitPrecondition{documentPath, 0}};
        const std::optional<StoredDocument> existing = co_await store.getDocument(documentPath);
        if (!existing && !m_primaryOwner.isEmpty())
            co_await store.commit(create);
        // Read again so that one path serves both a list that was there and one just created.
        const std::optional<StoredDocument> list = co_await store.getDocument(documentPath);
        take(list ? std::optional<QVariantMap>(list->data) : std::nullopt);

        // Every operator has a document in "admins", named by the address.
        QStringList wanted = m_deployment;
        for (const QString& email : stored()) {
            if (!wanted.contains(email))
                wanted.append(email);
        }
        QStringList paths;
        for (const QString& email : wanted)
            paths.append(QStringLiteral("admins/") + email);
        const QList<std::optional<StoredDocument>> found = co_await store.getDocuments(paths);
        CommitRequest seed;
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            // A slash would add a segment to the path, which would then no longer name a document
            // directly under "admins".
            if (!found.value(i) && !wanted.at(i).contains(QLatin1Char('/')))
                seed.writes.append(WriteOperation::set(paths.at(i),
                                                       {{"email", wanted.at(i)}, {"addedAt", operatorWriteTime()}}, {}));
        }
        if (!seed.writes.isEmpty()) {
            co_await store.commit(seed);
            qDebug().noquote() << "🔑 Operator documents written:" << seed.writes.size();
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ The operator list was not opened:" << error.what();
    }
}
