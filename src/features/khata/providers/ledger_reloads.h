#pragma once
#include "domain/records/bill_model.h"

class ProviderScope;

// After a sale with a guest the ledger lists read again at once rather than at their next
// poll, so the guest's new balance shows; lists nobody watches are read fresh when next asked.
void reloadLedgerAfterSale(ProviderScope& scope, const BillModel& bill);
