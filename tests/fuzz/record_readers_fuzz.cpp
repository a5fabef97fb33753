/*
 * Builds one document from the fuzzer's bytes and gives it to the bill and order readers, aborting
 * when an accepted record's written form is refused or a refusal has no text.
 */
#include "document_from_bytes.h"

#include "domain/records/bill_model.h"
#include "models/order_model.h"

#include <cstdio>
#include <cstdlib>

namespace {
// What a reader accepted, the writer's form of it must read back.
template <typename Record>
void checkReadBack(const ReadResult<Record>& first, const QVariantMap& written)
{
    if (!first.ok())
        return;
    // Only acceptance is checked; the two records are not compared field by field.
    const auto again = Record::fromFirestore(first->id, written);
    if (!again.ok()) {
        std::fprintf(stderr, "written form failed to read back: %s\n", qPrintable(again.error()));
        std::abort();
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QVariantMap document = documentFromBytes(data, size);

    const auto bill = BillModel::fromFirestore(QStringLiteral("bill_fuzz"), document);
    if (bill.ok()) {
        checkReadBack(bill, bill->toFirestore());
        bill->toMap();
    } else if (bill.error().isEmpty()) {
        std::abort();
    }

    const auto order = OrderModel::fromFirestore(QStringLiteral("order_fuzz"), document);
    if (order.ok()) {
        checkReadBack(order, order->toFirestore());
        // The results are dropped: the calls are here to run on whatever an accepted order holds.
        order->total();
        order->allItemsReady();
    } else if (order.error().isEmpty()) {
        std::abort();
    }
    return 0;
}
