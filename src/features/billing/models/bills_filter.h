#pragma once
#include "core/utils/report_period.h"
#include "domain/records/bill_model.h"
#include "domain/records/enum_traits.h"
#include "models/expense_model.h"
#include "domain/records/payment_method.h"

#include <QList>
#include <QString>
#include <optional>

// Which records the bill history lists.
enum class RecordType { all, bills, expenses };

// The one filter of the bill history: a search text, whole days from the range's first to its
// last, a payment method, which records, and the page of 10 rows.
struct BillsFilter
{
    static constexpr int rowsPerPage = 10;

    QString searchQuery;
    // Both ends are the first moments (00:00) of the first and the last chosen day.
    std::optional<DateRange> dateRange;
    std::optional<PaymentMethod> paymentMethod;
    RecordType recordType = RecordType::all;
    int page = 1;
    int pageSize = rowsPerPage;

    // What a copy changes; a clear flag wins over a value given with it.
    struct Changes
    {
        std::optional<QString> searchQuery;
        std::optional<DateRange> dateRange;
        std::optional<PaymentMethod> paymentMethod;
        std::optional<RecordType> recordType;
        std::optional<int> page;
        bool clearDateRange = false;
        bool clearPaymentMethod = false;
    };

    BillsFilter copyWith(const Changes& changes) const;

    // The records the filter keeps of `records`, newest first: the search, then the days (from
    // the first day's midnight, before the midnight after the last), then the payment method.
    QList<BillModel> narrow(QList<BillModel> bills) const;
    QList<ExpenseModel> narrow(QList<ExpenseModel> expenses) const;

    friend bool operator==(const BillsFilter&, const BillsFilter&) = default;
};
