#pragma once
#include "network_http_client.h"
#include "server/local_cloud.h"

#include <QTemporaryDir>
#include <memory>

class Clock;
class NetworkStoreLink;

// A local cloud serving its store of record with the host's rules (the operator of the rules
// table, the permission centre's reading of member records) in a fresh folder, and ID tokens
// for any uid and e-mail a test names, minted by the cloud's own identity service.
class ServedStoreFixture
{
public:
    explicit ServedStoreFixture(Clock& clock);

    LocalCloud& cloud() { return m_cloud; }
    HttpClient& http() { return m_http; }
    QUrl origin() const { return QUrl(m_cloud.origin()); }

    // An ID token of the account `uid` (made on first use) whose "email" claim is `email`.
    QString idTokenFor(const QString& uid, const QString& email);
    // The network link a till uses, carrying a token of `uid` with `email`; none when `uid` is
    // empty (an anonymous caller).
    std::shared_ptr<NetworkStoreLink> linkAs(const QString& uid, const QString& email, Clock& clock);
    // Turns the account off, as an operator would: every token it holds stops verifying.
    void disableAccount(const QString& uid);
    // Writes the documents straight into the store of record, with server authority.
    void put(const QList<std::pair<QString, QVariantMap>>& documents);

private:
    QTemporaryDir m_folder;
    LocalCloud m_cloud;
    NetworkHttpClient m_http;
};
