#pragma once
#include "plugins/authentication/cloud_identity_client.h"
#include "network_http_client.h"
#include "server/local_cloud.h"

#include "core/data/app_database.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/clock.h"
#include "support/cloud_call_client.h"
#include "support/operator_fixture.h"

#include <QString>

// The fixture's deployment operator signed up, verified and signed in again (so the token
// carries the verified address), calling the cloud's functions over HTTP as the app does.
struct OperatorClient
{
    NetworkHttpClient http;
    CloudIdentityClient identity;
    AppDatabase database{Clock::system(), nullptr};
    CloudFunctionHelper functions;

    OperatorClient(LocalCloud& cloud, const QString& sessionFile)
        : identity({cloud.origin(), cloud.webApiKey(), sessionFile}, http, Clock::system()),
          functions(database, CloudFunctionHelper::overHttp(http, &identity, cloud.origin() + "/functions/asia-south1"),
                    Clock::system())
    {
        CloudCallClient caller(cloud);
        const CloudCallClient::SignedIn signedUp =
            caller.signUp(OperatorFixture::deploymentOperator, OperatorFixture::password);
        caller.call(OperatorFixture::verifyFunction, {{"uid", signedUp.uid}});
        awaitTask(identity.signInWithEmailAndPassword(OperatorFixture::deploymentOperator, OperatorFixture::password));
    }
};
