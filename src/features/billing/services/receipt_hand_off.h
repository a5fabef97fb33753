#pragma once
#include "domain/records/bill_model.h"

// Where a completed sale's receipt goes to be printed. Printing reports its own problems and
// never affects the sale, so nothing is returned.
class ReceiptHandOff
{
public:
    virtual ~ReceiptHandOff() = default;
    virtual void printReceipt(const BillModel& bill) = 0;
};
