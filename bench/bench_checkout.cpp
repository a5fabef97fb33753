// A 20-line sale through checkout and the till's bill book on the demo engine, from pay to the
// saved bill and the receipt bytes, over 1,000 sales: median and 99th percentile, beside the
// floor of building the same receipt alone.
#include "core/data/db/database.h"
#include "core/services/printing/esc_pos_builder.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/services/checkout_service.h"
#include "features/permissions/permission_test_store.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

const ReceiptShopDetails shop{QStringLiteral("27ABCDE1234F1Z5"), QStringLiteral("Visit again!"),
                              QStringLiteral("12 MG Road, Pune"), QStringLiteral("Spice Garden"),
                              QStringLiteral("9876543210")};
const EscPosLayoutSettings layout{1, 1, 0};

// Builds the receipt's bytes as the printer would be sent them.
class ByteReceipts : public ReceiptHandOff
{
public:
    qsizetype bytes = 0;
    // Builds the receipt in full but keeps only its length, so no printer's time enters the
    // figures.
    void printReceipt(const BillModel& bill) override { bytes += EscPosBuilder::buildReceipt(bill, shop, layout).size(); }
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // The index is cut to a whole number and held to the last value: of 1,000 values, p = 0.99
    // reads index 990, and p = 1 would read 999 instead of running past the end. `values` must not
    // be empty.
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PermissionTestStore store;
    store.signInToStore1();
    AppContext& context = store.context();
    // The demo begins before the database handle is taken, and the products then go under the demo
    // store's own path.
    context.database().beginDemo();
    const Database demo = context.database().database();
    for (int i = 0; i < 20; ++i) {
        ProductModel product;
        product.id = QStringLiteral("p%1").arg(i);
        product.name = QStringLiteral("Item number %1").arg(i + 1);
        product.price = 45.5 + i;
        // Far more than the run can sell: at most 3 of a product in each of 1,000 sales, so 3,000.
        product.stock = 1000000;
        awaitTask(demo.doc(QStringLiteral("users/demo_restaurant/products/") + product.id).set(product.toFirestore()));
    }
    // One object serves every sale, so its byte count runs on through the whole program.
    auto receipts = std::make_shared<ByteReceipts>();
    CheckoutService& till = context.services().get<CheckoutService>();
    CartNotifier& cart = context.services().get<CartNotifier>();

    constexpr int sales = 1000;
    std::vector<double> checkout;
    std::vector<double> floor;
    checkout.reserve(sales);
    BillModel last;
    for (int sale = 0; sale < sales; ++sale) {
        // The cart is filled before the timer starts, so adding lines is not timed. Ids, names and
        // prices follow the same formulas as the products stored above.
        for (int i = 0; i < 20; ++i) {
            CartItem line;
            line.productId = QStringLiteral("p%1").arg(i);
            line.name = QStringLiteral("Item number %1").arg(i + 1);
            line.price = 45.5 + i;
            // Quantities go 1, 2, 3 and round again, which makes 39 units over the 20 lines.
            line.quantity = 1 + i % 3;
            cart.addCartItem(line);
        }
        CheckoutService::Sale choices;
        choices.sold = cart.value();
        choices.autoPrint = true;
        choices.receipts = receipts;
        QElapsedTimer timer;
        timer.start();
        // The time includes waiting for the task to finish. The bill is kept in `last`, as the
        // floor below builds the receipt of the final sale.
        last = *awaitTask(till.completeBill(choices));
        checkout.push_back(double(timer.nsecsElapsed()) / 1e3);
        // Events still waiting after the sale run here, once its time is taken, so that they are
        // not charged to the next one.
        QCoreApplication::processEvents();
    }
    for (int sale = 0; sale < sales; ++sale) {
        QElapsedTimer timer;
        timer.start();
        // Same shop and layout as in ByteReceipts, so the floor repeats the receipt work without
        // the checkout around it. Adding the size also puts each result to use.
        receipts->bytes += EscPosBuilder::buildReceipt(last, shop, layout).size();
        floor.push_back(double(timer.nsecsElapsed()) / 1e3);
    }
    std::printf("checkout of 20 lines, pay to saved bill and receipt bytes (%d sales): median %.1f us, p99 %.1f us\n",
                sales, percentile(checkout, 0.5), percentile(checkout, 0.99));
    std::printf("floor, the receipt bytes alone:                                        median %.1f us, p99 %.1f us\n",
                percentile(floor, 0.5), percentile(floor, 0.99));
    // The count takes in the receipts of both loops, and the program fails only when it is zero.
    return receipts->bytes > 0 ? 0 : 1;
}
