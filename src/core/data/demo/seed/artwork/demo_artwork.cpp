// Draws the demo restaurant's placeholder pictures at build time: one distinct image per menu
// product, cleanliness area photograph and the shop profile, each with its name on it. Nothing
// is copied from elsewhere. Usage: demo_artwork <assets folder>
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "core/utils/clock.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

bool draw(const QString& path, const QString& title, const QString& caption, int seed)
{
    QImage image(320, 240, QImage::Format_RGB32);
    const QColor base = QColor::fromHsv((seed * 47) % 360, 120, 200);
    image.fill(base);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(base.lighter(130));
    painter.drawEllipse(QPointF(160, 100), 70 + seed % 20, 60);
    painter.setBrush(base.darker(130));
    painter.drawRect(0, 190, 320, 50);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(24);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(10, 40, 300, 120), Qt::AlignCenter | Qt::TextWordWrap, title);
    font.setPixelSize(14);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(10, 196, 300, 38), Qt::AlignCenter, caption);
    painter.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, path.endsWith(QLatin1String(".png")) ? "PNG" : "JPG", 85);
}

}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_artwork <assets folder>\n");
        return 2;
    }
    // The keys name files under "assets/"; the folder given is that "assets" folder.
    const QDir root(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/.."));
    int seed = 0;
    bool ok = draw(root.filePath(QStringLiteral("assets/images/demo_shop_profile.png")),
                   QStringLiteral("Quelmo Demo Kitchen"), QStringLiteral("Sample picture"), seed++);
    for (const ProductModel& product : RestaurantDemoSeed::menuProducts(Clock::system().now())) {
        if (product.imageUrl)
            ok = draw(root.filePath(*product.imageUrl), product.name, QStringLiteral("Sample picture"), seed++) && ok;
    }
    for (const QString& asset : RestaurantDemoSeed::cleanlinessPhotos()) {
        const QString name = QFileInfo(asset).completeBaseName();
        ok = draw(root.filePath(asset), name, QStringLiteral("Sample cleanliness photo"), seed++) && ok;
    }
    return ok ? 0 : 1;
}
