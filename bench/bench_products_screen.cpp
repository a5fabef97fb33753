// The products screen over 5,000 products, half with English and half with Hindi names: one
// keystroke of the search, and a new list of 5,000 arriving, each to the page shown (its 20 rows
// applied to the list model). Beside them, in the same run, the floor: one case-insensitive
// contains over every product's name, barcode and category. Median and 99th percentile.
#include "core/providers/record_list_model.h"
#include "features/products/models/catalogue_search.h"
#include "models/product_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int productCount = 5000;
constexpr int rounds = 300;

QList<ProductModel> menu(int generation)
{
    static const QStringList hindi{"पनीर टिक्का", "दाल मखनी", "मसाला चाय", "आलू पराठा", "गुलाब जामुन", "वेज बिरयानी"};
    QList<ProductModel> products;
    products.reserve(productCount);
    for (int i = 0; i < productCount; ++i) {
        ProductModel product;
        product.id = QStringLiteral("products_%1").arg(i, 4, 10, QLatin1Char('0'));
        product.name = i % 2 ? QStringLiteral("Menu Item %1").arg(i + 1) : hindi.at(i % hindi.size()) + QStringLiteral(" %1").arg(i);
        product.price = 40 + (i + generation) % 300;
        product.stock = 100 - generation;
        product.barcode = QStringLiteral("89012%1").arg(i, 6, 10, QLatin1Char('0'));
        product.category = QStringLiteral("Category %1").arg(i % 12);
        products.append(product);
    }
    return products;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

template <typename Work>
double timed(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e3;
}

void print(const char* what, std::vector<double> micros)
{
    std::printf("%-40s median %8.1f us   p99 %8.1f us\n", what, percentile(micros, 0.5), percentile(micros, 0.99));
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList typed{"m", "me", "men", "menu", "menu ", "menu i", "menu it", "menu ite", "menu item", "menu item 4",
                            "पनीर", "category 7", "89012004", "x"};
    const QList<ProductModel> products = menu(0);

    CatalogueSearch search;
    search.setProducts(products);
    RecordList<ProductModel> page;
    qsizetype sink = 0;

    std::vector<double> keystroke;
    std::vector<double> floor;
    for (int round = 0; round < rounds; ++round) {
        const QString text = typed.at(round % typed.size());
        keystroke.push_back(timed([&] {
            const QList<qsizetype> kept = search.matches(text.toLower());
            const CataloguePage shown = CataloguePage::of(kept.size(), 0);
            page.setRecords(search.at(kept, shown.first, shown.end));
            sink += kept.size();
        }));
        floor.push_back(timed([&] {
            qsizetype kept = 0;
            for (const ProductModel& p : products)
                if (p.name.contains(text, Qt::CaseInsensitive) || p.barcode->contains(text, Qt::CaseInsensitive) ||
                    p.category->contains(text, Qt::CaseInsensitive))
                    ++kept;
            sink += kept;
        }));
    }

    std::vector<double> newList;
    std::vector<double> newListFloor;
    for (int round = 0; round < rounds / 10; ++round) {
        const QList<ProductModel> next = menu(round + 1);
        newList.push_back(timed([&] {
            search.setProducts(next);
            const QList<qsizetype> kept = search.matches(QStringLiteral("menu"));
            const CataloguePage shown = CataloguePage::of(kept.size(), 0);
            page.setRecords(search.at(kept, shown.first, shown.end));
            sink += kept.size();
        }));
        newListFloor.push_back(timed([&] {
            qsizetype kept = 0;
            for (const ProductModel& p : next)
                if (p.name.contains(QStringLiteral("menu"), Qt::CaseInsensitive) ||
                    p.barcode->contains(QStringLiteral("menu"), Qt::CaseInsensitive) ||
                    p.category->contains(QStringLiteral("menu"), Qt::CaseInsensitive))
                    ++kept;
            sink += kept;
        }));
    }

    std::printf("products screen, %d products (English and Hindi names)\n", productCount);
    print("keystroke to the shown page", keystroke);
    print("  floor: linear scan", floor);
    print("new list of 5,000 to the shown page", newList);
    print("  floor: linear scan", newListFloor);
    std::printf("(%lld matches seen)\n", static_cast<long long>(sink));
    return 0;
}
