#pragma once
#include "network_http_client.h"
#include "network_store_link.h"

#include "core/data/db/database_error.h"
#include "support/cloud_call_client.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/operator_fixture.h"

#include <QTemporaryDir>
#include <memory>

// The operator fixture's cloud on loopback, on a fake clock at 16 December 2026, 3 pm, with a
// client that calls it as the app does.
struct OperatorCloud
{
    FakeClock clock{Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(15, 0)))};
    QTemporaryDir folder;
    std::unique_ptr<LocalCloud> cloud;
    std::unique_ptr<CloudCallClient> caller;
    NetworkHttpClient http;

    void start()
    {
        cloud = std::make_unique<LocalCloud>(OperatorFixture::options(folder.path()), clock);
        OperatorFixture::prepare(*cloud);
        cloud->start();
        caller = std::make_unique<CloudCallClient>(*cloud);
        OperatorFixture::fill(*cloud, clock.now());
    }

    CloudCallClient::SignedIn signedIn(const QString& email)
    {
        return caller->signIn(email, OperatorFixture::password).value_or(CloudCallClient::SignedIn{});
    }

    // The store's refusal of a read as that user, none when it was let through.
    std::optional<DatabaseError> readAs(const CloudCallClient::SignedIn& user, const QString& path)
    {
        NetworkStoreLink link = linkAs(user);
        return errorOf([&] { return link.getDocument(path); });
    }

    // Whether the store's rules refuse a client's own commit of one write as that user.
    bool refusesWriteAs(const CloudCallClient::SignedIn& user, const WriteOperation& write)
    {
        NetworkStoreLink link = linkAs(user);
        CommitRequest request;
        request.writes.append(write);
        const std::optional<DatabaseError> refused = errorOf([&] { return link.commit(request); });
        return refused && refused->kind() == DatabaseError::Kind::PermissionDenied;
    }

private:
    NetworkStoreLink linkAs(const CloudCallClient::SignedIn& user)
    {
        const QString token = user.idToken;
        return NetworkStoreLink(QUrl(cloud->origin()), http,
                                [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, clock);
    }
};
