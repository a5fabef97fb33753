/*
 * Answers a GET with the facts given at construction, other methods with 405.
 */
#include "server/pairing_endpoint.h"

QCoro::Task<CloudReply> PairingEndpoint::handle(CloudRequest request)
{
    if (request.method != "GET")
        co_return CloudReply::error(405, QStringLiteral("GET only"));
    co_return CloudReply::json(200, m_facts);
}
