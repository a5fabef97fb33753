#pragma once

class FunctionRegistry;

// "createPaymentLink": a signed-in caller's request for a payment link. This cloud has no online
// payment service to make one, so it answers with the reason and the place where the store's
// own UPI id is set, with which the till makes the link itself.
void addPaymentLinkFunctions(FunctionRegistry& registry);
