#pragma once

class FunctionRegistry;

// "importHistoricalBills": past sales of a CSV file stored as the store's bills, each under its
// own id and marked as imported; a bill already stored under an id is kept as it is.
void addBillImportFunctions(FunctionRegistry& registry);
