#pragma once

class FunctionRegistry;

// "verifyStaffPin" checks a staff e-mail and PIN against the hash kept for the staff record,
// with the attempt limit kept beside it in the store of record, so that neither another till
// nor a restart resets it; "setStaffPin" hashes a new PIN. The hashes and counts live in the
// store's "staffPins" collection, which no client reads or writes.
void addStaffPinFunctions(FunctionRegistry& registry);
