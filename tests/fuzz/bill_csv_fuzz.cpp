#include "core/utils/csv.h"
#include "features/billing/services/bill_csv_service.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void billCsvFail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}
}

// Any bytes read as a bill import: every kept sale has an amount above zero and a moment,
// every refused row one message, and kept and refused rows together are the file's rows after
// its header.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const BillCsvImportResult result = BillCsvService::parse(text);
    for (const ImportedBillRow& row : result.rows) {
        if (!std::isfinite(row.amount) || row.amount <= 0)
            billCsvFail("a sale kept with an amount not above zero");
        if (row.paymentMethod == PaymentMethod::unknown)
            billCsvFail("a sale kept with a refused payment");
    }
    if (result.errors.size() != result.skipped) {
        // Only a file refused whole has a message without a skipped row.
        if (result.skipped != 0 || !result.rows.isEmpty() || result.errors.size() != 1)
            billCsvFail("refused rows and messages do not match");
        return 0;
    }
    const qsizetype dataRows = parseCsvRows(text).size() - 1;
    if (result.imported() + result.skipped != dataRows)
        billCsvFail("kept and refused rows are not the file's rows");
    return 0;
}
