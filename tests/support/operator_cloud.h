#pragma once
#include "support/cloud_call_client.h"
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
};
