// One stock change in a 5,000-product till grid: applied to a RecordList as the one row that
// changed, beside the whole list rebuilt as the grid's model (every delegate made again), in the
// same run. Both grids show the till's own product tile in a 1280x720 window; a change counts
// until the view has made, updated and deleted its delegates. Median and 99th percentile.
#include "core/providers/record_list_model.h"
#include "models/product_model.h"
#include "domain/records/record_qml.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int productCount = 5000;
constexpr int changes = 200;

const QByteArray gridSource = R"(
import QtQuick
import features.billing

GridView {
    property bool byRole: true
    width: 1280
    height: 720
    cellWidth: 160
    cellHeight: 180
    delegate: WebProductCard {
        width: 150
        height: 170
        product: byRole ? model.record : modelData
    }
}
)";

QList<ProductModel> menu()
{
    QList<ProductModel> products;
    products.reserve(productCount);
    for (int i = 0; i < productCount; ++i) {
        ProductModel product;
        product.id = QStringLiteral("products_%1").arg(i, 4, 10, QLatin1Char('0'));
        product.name = QStringLiteral("Menu item %1").arg(i + 1);
        product.price = 40 + i % 300;
        product.stock = 100;
        product.lowStockAlert = 5;
        product.category = QStringLiteral("Category %1").arg(i % 12);
        product.dietaryTag = i % 2 ? DietaryTag::veg : DietaryTag::nonVeg;
        products.append(product);
    }
    return products;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Times `apply` until the view's deleted delegates are gone too.
template <typename Apply>
double timed(Apply apply)
{
    QElapsedTimer timer;
    timer.start();
    apply();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return double(timer.nsecsElapsed()) / 1e3;
}

std::unique_ptr<QQuickItem> makeGrid(QQmlEngine& engine, QQuickWindow& window)
{
    QQmlComponent component(&engine);
    component.setData(gridSource, QUrl(QStringLiteral("qrc:/bench/Grid.qml")));
    std::unique_ptr<QQuickItem> grid(qobject_cast<QQuickItem*>(component.create()));
    if (!grid) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    grid->setParentItem(window.contentItem());
    return grid;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(1280, 720);
    window.show();

    QList<ProductModel> products = menu();
    RecordList<ProductModel> rows;
    rows.setRecords(products);
    std::unique_ptr<QQuickItem> rowGrid = makeGrid(engine, window);
    rowGrid->setProperty("model", QVariant::fromValue<QObject*>(&rows));
    std::unique_ptr<QQuickItem> listGrid = makeGrid(engine, window);
    listGrid->setProperty("byRole", false);
    listGrid->setProperty("model", QVariant(qmlList(products)));

    std::vector<double> rowChange;
    std::vector<double> rebuild;
    for (int change = 0; change < changes; ++change) {
        // A product on show sells one, as a sale's stock update does.
        ProductModel& sold = products[change % 24];
        --sold.stock;
        rowChange.push_back(timed([&] { rows.setRecords(products); }));
        rebuild.push_back(timed([&] { listGrid->setProperty("model", QVariant(qmlList(products))); }));
    }
    const double rowMedian = percentile(rowChange, 0.5);
    const double rebuildMedian = percentile(rebuild, 0.5);
    std::printf("one stock change in %d products, applied as a row change: median %.1f us, p99 %.1f us\n",
                productCount, rowMedian, percentile(rowChange, 0.99));
    std::printf("peer, the whole list rebuilt as the grid's model:          median %.1f us, p99 %.1f us\n",
                rebuildMedian, percentile(rebuild, 0.99));
    std::printf("row change is %.1fx faster\n", rebuildMedian / rowMedian);
    return rows.records() == products ? 0 : 1;
}
