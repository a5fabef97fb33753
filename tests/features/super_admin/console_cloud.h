#pragma once
#include "../auth/accounts_cloud.h"

#include "support/operator_fixture.h"

// The operator fixture's cloud on a fake clock, and one device of the app on it whose
// deployment names the fixture's operator.
struct ConsoleCloud
{
    FakeClock clock;
    QTemporaryDir folder;
    std::unique_ptr<LocalCloud> cloud;
    std::unique_ptr<CloudAppDevice> device;

    // Deployment operators besides the fixture's, for the cloud and the device alike.
    QStringList moreOperators;

    explicit ConsoleCloud(const QDateTime& now) : clock(Timestamp::fromDateTime(now)) {}

    // Fills the cloud with the fixture before the device starts.
    void start()
    {
        LocalCloud::Options options = OperatorFixture::options(folder.path());
        options.operatorEmails += moreOperators;
        cloud = std::make_unique<LocalCloud>(options, clock);
        OperatorFixture::prepare(*cloud);
        cloud->start();
        OperatorFixture::fill(*cloud, clock.now());
    }

    void startDevice()
    {
        device = std::make_unique<CloudAppDevice>();
        device->operatorEmails = QStringList{OperatorFixture::deploymentOperator} + moreOperators;
        device->primaryOwnerEmail = OperatorFixture::deploymentOperator;
        device->start(*cloud, clock, cloud->origin() + "/functions/asia-south1");
    }
};
