#pragma once

class FunctionRegistry;

// The loyalty programme's functions on the domain's rules: "saveRewardBill" books a bill with
// an offer or redeemed points, "collectLoyaltyCredit" a payment against a credit bill.
void addLoyaltyFunctions(FunctionRegistry& registry);
