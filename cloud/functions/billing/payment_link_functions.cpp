/*
 * Answers a signed-in caller's request for a payment link with a fixed refusal.
 */
#include "functions/billing/payment_link_functions.h"

#include "functions/auth/function_input.h"
#include "functions/function_registry.h"

#include "domain/functions/function_contract.h"

#include <QJsonObject>

namespace {

QCoro::Task<QJsonValue> createPaymentLink(FunctionCall call, FunctionAuthority&)
{
    // Called for its check alone; the uid is not needed.
    FunctionInput::requireCaller(call.caller);
    // Returned, not thrown, so the host sends it as an ordinary result with HTTP 200.
    co_return QJsonObject{{"success", false}, {"error", CloudFunctions::paymentLinksUnavailable}};
}

}  // namespace

void addPaymentLinkFunctions(FunctionRegistry& registry)
{
    registry.add(CloudFunctions::createPaymentLink, createPaymentLink);
}
