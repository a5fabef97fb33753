#pragma once

class FunctionRegistry;

// The loyalty programme's functions on the domain's rules: "saveRewardBill" books a bill with
// an offer or redeemed points, "collectLoyaltyCredit" a payment against a credit bill,
// "enrollLoyaltyCustomer" a customer joining, "saveLoyaltySettings" the programme's rules,
// "voidLoyaltyRewards" the reversal of what a bill did to its customer's points, and
// "getLoyaltyCreditBills" the open credit bills a payment may settle, "saveLoyaltyOffer" an
// offer of the offers page under a code no other offer of the store holds, "linkLoyaltyBranch"
// a branch joining another store's programme and "getSharedLoyaltyData" a branch's customers
// as that programme holds them.
void addLoyaltyFunctions(FunctionRegistry& registry);
