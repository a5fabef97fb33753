/*
 * Runs a local cloud in the fixture's folder and gives tests links to it as users of their choice.
 * Identity goes over HTTP: a function registered here mints a custom token, the sign-in endpoint
 * trades it for an ID token, and the link presents that token. Test data skips this path and is
 * committed straight to the cloud's store.
 */
#include "support/served_store_fixture.h"

#include "network_store_link.h"
#include "store_member_rights.h"

#include "functions/function_error.h"
#include "identity/identity_admin.h"
#include "store/document_store_thread.h"
#include "support/database_test_support.h"
#include "support/store_rules_table.h"

#include <QJsonDocument>
#include <QUrlQuery>

// The cloud's options read m_folder while members are being initialised, so m_folder has to be
// declared before m_cloud.
ServedStoreFixture::ServedStoreFixture(Clock& clock)
    : m_cloud(LocalCloud::Options{m_folder.path(), 0, QStringLiteral("asia-south1"), QStringLiteral("quelmo-local"), {},
                                  {}, {}, {StoreRulesTable::operatorEmail()}, storeMemberRights,
                                  storeMemberRules()},
              clock)
{
    // Both functions are registered before start(), so they exist by the time the cloud runs. This
    // one marks the e-mail as verified whatever the caller sends.
    m_cloud.functions().add({QStringLiteral("mintToken"), {}, {}},
                            [](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
                                const QJsonObject data = call.data.toObject();
                                const QJsonObject claims{{"email", data.value("email")}, {"email_verified", true}};
                                const QString token =
                                    authority.identity.createCustomToken(data.value("uid").toString(), claims);
                                co_return QJsonValue(token);
                            });
    // Gives tests a way to disable an account while the cloud runs; the reply is what
    // setDisabled() returned.
    m_cloud.functions().add({QStringLiteral("disableAccount"), {}, {}},
                            [](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
                                co_return QJsonValue(authority.identity.setDisabled(call.data.toObject().value("uid").toString(), true));
                            });
    m_cloud.start();
}

std::shared_ptr<NetworkStoreLink> ServedStoreFixture::linkAs(const QString& uid, const QString& email, Clock& clock)
{
    // An empty uid gives a link without a token, for a caller who is not signed in. Otherwise the
    // token is fetched once, here, and the link presents that same one for its whole life, even
    // after disableAccount().
    const std::optional<QString> token = uid.isEmpty() ? std::nullopt : std::optional<QString>(idTokenFor(uid, email));
    return std::make_shared<NetworkStoreLink>(
        origin(), m_http, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, clock);
}

void ServedStoreFixture::disableAccount(const QString& uid)
{
    const HttpRequest request{QUrl(m_cloud.origin() + QStringLiteral("/functions/asia-south1/disableAccount"))};
    const QJsonObject body{{"data", QJsonObject{{"uid", uid}}}};
    // Waits for the reply, so the cloud has answered before the test goes on; the reply itself is
    // not examined.
    awaitTask(m_http.postJson(request, body));
}

QString ServedStoreFixture::idTokenFor(const QString& uid, const QString& email)
{
    const HttpRequest mint{QUrl(m_cloud.origin() + QStringLiteral("/functions/asia-south1/mintToken"))};
    const QJsonObject mintBody{{"data", QJsonObject{{"uid", uid}, {"email", email}}}};
    const HttpResponse minted = awaitTask(m_http.postJson(mint, mintBody));
    // A reply without a "result" yields an empty string here and no exception, and a sign-in reply
    // without an "idToken" does the same below. A test then sees the failure only when the token
    // is used.
    const QString customToken = QJsonDocument::fromJson(minted.body).object().value("result").toString();
    QUrl signIn(m_cloud.origin() + QStringLiteral("/v1/accounts:signInWithCustomToken"));
    signIn.setQuery(QUrlQuery{{QStringLiteral("key"), m_cloud.webApiKey()}});
    const QJsonObject signInBody{{"token", customToken}, {"returnSecureToken", true}};
    const HttpResponse signedIn = awaitTask(m_http.postJson(HttpRequest{signIn}, signInBody));
    return QJsonDocument::fromJson(signedIn.body).object().value("idToken").toString();
}

void ServedStoreFixture::put(const QList<std::pair<QString, QVariantMap>>& documents)
{
    // All documents go into one commit, in the order given, so a test waits once for its whole
    // starting data.
    QList<WriteOperation> writes;
    for (const auto& [path, data] : documents)
        writes.append(WriteOperation::set(path, data, {}));
    const CommitRequest request{QString(), writes, {}};
    awaitTask(m_cloud.store()->commit(request));
}
