#pragma once
#include "plugins/authentication/cloud_identity_client.h"
#include "network_http_client.h"
#include "server/local_cloud.h"

#include "core/data/app_database.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/clock.h"
#include "support/cloud_call_client.h"
#include "support/database_test_support.h"
#include "support/operator_fixture.h"

#include <QTemporaryDir>
#include <cstdio>

// The deployment's operator calling the console's functions on a local cloud as the app does:
// over HTTP with the ID token of a verified address.
struct OperatorFunctionsClient
{
    NetworkHttpClient http;
    CloudIdentityClient identity;
    AppDatabase database{Clock::system(), nullptr};
    CloudFunctionHelper functions;

    OperatorFunctionsClient(LocalCloud& cloud, const QTemporaryDir& folder)
        : identity({cloud.origin(), cloud.webApiKey(), folder.filePath("session.json")}, http, Clock::system()),
          functions(database, CloudFunctionHelper::overHttp(http, &identity, cloud.origin() + "/functions/asia-south1"),
                    Clock::system())
    {
        // The operator signs in again once verified, so the token carries the verified address.
        CloudCallClient caller(cloud);
        const CloudCallClient::SignedIn signedUp = caller.signUp(OperatorFixture::deploymentOperator, OperatorFixture::password);
        caller.call(OperatorFixture::verifyFunction, {{"uid", signedUp.uid}});
        awaitTask(identity.signInWithEmailAndPassword(OperatorFixture::deploymentOperator, OperatorFixture::password));
    }
};

inline void printFigures(const char* what, RoundFigures figures)
{
    std::printf("%-44s median %8.3f ms  p99 %8.3f ms\n", what, figures.median, figures.p99);
}
