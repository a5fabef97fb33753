#pragma once
#include <QCoroTask>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <optional>

class RemoteStore;

// Who the cloud takes for an operator: the deployment's addresses, which always pass and are
// never removed, and the stored list "app_config/super_admins", which the cloud creates at start.
// The function gate, the store rules and the storage rules all ask this list, each with the
// caller's verified address; a profile's e-mail never decides. Safe from any thread.
class OperatorList
{
public:
    static const QString documentPath;

    // Addresses in any case; the primary owner leads the deployment's addresses.
    OperatorList(const QStringList& deploymentEmails, const QString& primaryOwner);

    // Lower-cased, without surrounding white space.
    static QString normalised(const QString& email);
    // The token's address when the token says it was proven; empty otherwise.
    static QString verifiedEmail(const QVariantMap& claims);
    // The stored list's "emails", normalised, empty ones dropped.
    static QStringList emailsOf(const QVariantMap& document);

    const QString& primaryOwner() const { return m_primaryOwner; }
    const QStringList& deployment() const { return m_deployment; }
    bool isDeployment(const QString& email) const;
    // On the deployment's addresses or on the stored list as last read.
    bool isOperator(const QString& email) const;
    // The stored list as last read, in its order.
    QStringList stored() const;
    // The stored list's document as the store holds it now (none: missing).
    void take(const std::optional<QVariantMap>& document);

    // At start: creates the stored list with the primary owner when it is missing, writes the
    // missing operator documents of "admins" and reads the list. A failure is logged; the
    // deployment's addresses still pass.
    QCoro::Task<void> open(RemoteStore& store);
    // Takes every change of the stored list the store commits, while the list lives.
    static void follow(const std::shared_ptr<OperatorList>& list, RemoteStore& store);

private:
    QStringList m_deployment;
    QString m_primaryOwner;
    mutable std::mutex m_lock;
    QStringList m_stored;
};
