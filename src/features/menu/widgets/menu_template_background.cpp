/*
 * Paints the backdrop of a menu template in a QML item. setTemplateKey() asks for a repaint only
 * when the key resolves to another template, and paint() hands over to the static paintTexture(),
 * which needs just a painter, a template and a size. The page colour goes down first, then the
 * template's dots, circles, leaves or curves, later shapes over earlier ones. Random places come
 * from a generator seeded alike on each call, so a repaint at the same size gives the same
 * picture.
 */
#include "features/menu/widgets/menu_template_background.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtMath>

#include <algorithm>

namespace {
constexpr quint32 textureSeed = 42;

QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

// Draws a leaf whose stem starts at `at` and whose midrib runs `length` along the turned x axis.
// The angle is in radians and turns clockwise, as y points down: 0.45 is about 26 degrees.
void paintLeaf(QPainter& painter, const MenuPalette& colours, MenuTemplate menuTemplate, QPointF at, qreal angle,
               qreal length)
{
    painter.save();
    // Moved first and turned second, so the leaf turns about its own stem; the other way round its
    // position would swing about the origin.
    painter.translate(at);
    painter.rotate(qRadiansToDegrees(angle));
    QPainterPath outline(QPointF(0, 0));
    // A quadratic curve between two points on the axis reaches half its control point's height, so
    // a leaf of length 100 bulges 30 above the midrib and 25 below.
    outline.quadTo(QPointF(0.45 * length, -0.6 * length), QPointF(length, 0));
    outline.quadTo(QPointF(0.55 * length, 0.5 * length), QPointF(0, 0));
    painter.fillPath(outline, withOpacity(colours.accent, menuTemplate == MenuTemplate::heritage ? 0.8 : 0.35));
    painter.setPen(QPen(withOpacity(colours.card, 0.5), 1));
    painter.drawLine(QPointF(0, 0), QPointF(length, 0));
    // Vein pairs start at sevenths of the midrib, leaving the tip bare: for length 70 at 10, 20,
    // 30, 40 and 50.
    for (int i = 1; i <= 5; ++i) {
        const qreal x = i * length / 7;
        painter.drawLine(QPointF(x, 0), QPointF(x + 0.12 * length, -0.18 * length));
        painter.drawLine(QPointF(x, 0), QPointF(x + 0.12 * length, 0.15 * length));
    }
    painter.restore();
}

// Each dot takes three numbers in the order x, y, radius, the radius from 0.3 to just under 1.9.
// Another count or order also moves premium's curves, which draw from the same generator
// afterwards.
void paintDots(QPainter& painter, QRandomGenerator& random, const MenuPalette& colours, qreal opacity, qreal w, qreal h)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(colours.text, opacity));
    for (int i = 0; i < 900; ++i) {
        const qreal x = random.generateDouble() * w;
        const qreal y = random.generateDouble() * h;
        const qreal radius = random.generateDouble() * 1.6 + 0.3;
        painter.drawEllipse(QPointF(x, y), radius, radius);
    }
}

void paintCircle(QPainter& painter, QPointF centre, qreal radius, QColor colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius, radius);
}
}

MenuTemplateBackground::MenuTemplateBackground(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void MenuTemplateBackground::setTemplateKey(const QString& key)
{
    const MenuTemplate next = MenuTemplates::fromKey(key);
    if (next == m_template)
        return;
    m_template = next;
    emit templateKeyChanged();
    update();
}

void MenuTemplateBackground::paint(QPainter* painter)
{
    paintTexture(*painter, m_template, size());
}

void MenuTemplateBackground::paintTexture(QPainter& painter, MenuTemplate menuTemplate, const QSizeF& size)
{
    const MenuPalette& colours = MenuTemplates::palette(menuTemplate);
    const qreal w = size.width();
    const qreal h = size.height();
    painter.save();
    // Circles and leaves below are partly placed outside the item; the clip cuts them at its
    // edges.
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(QRectF(QPointF(0, 0), size), colours.page);
    // Classic is the bare page colour. This early way out needs its own restore() to match the
    // save() above.
    if (menuTemplate == MenuTemplate::classic) {
        painter.restore();
        return;
    }
    QRandomGenerator random(textureSeed);
    if (menuTemplate == MenuTemplate::heritage || menuTemplate == MenuTemplate::premium)
        paintDots(painter, random, colours, menuTemplate == MenuTemplate::heritage ? 0.07 : 0.08, w, h);
    if (menuTemplate == MenuTemplate::organic) {
        // The centre lies 15 beyond the right edge, so of the radius of 100 at most 85 reaches
        // into view.
        paintCircle(painter, QPointF(w + 15, 0.75 * h), 100, QColor::fromRgb(0xDDEFD2));
        paintCircle(painter, QPointF(-25, -15), 90, withOpacity(QColor::fromRgb(0xF5B642), 0.65));
        paintCircle(painter, QPointF(w - 24, h - 36), 18, withOpacity(QColor::fromRgb(0xF08772), 0.65));
        painter.setPen(QPen(QColor::fromRgb(0x008B50), 4));
        painter.drawLine(QPointF(w - 34, h - 52), QPointF(w - 14, h - 52));
    }
    if (menuTemplate == MenuTemplate::heritage || menuTemplate == MenuTemplate::organic) {
        paintLeaf(painter, colours, menuTemplate, QPointF(-14, 0.14 * h), 0.45, 100);
        // 3.5 radians is about 200 degrees, which points this leaf from the right edge back into
        // the item.
        paintLeaf(painter, colours, menuTemplate, QPointF(w + 12, 0.28 * h), 3.5, 80);
        paintLeaf(painter, colours, menuTemplate, QPointF(0, 0.94 * h), -0.6, 85);
    }
    if (menuTemplate == MenuTemplate::premium) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(colours.outline, 0.12), 1.5));
        for (int i = 0; i < 7; ++i) {
            const qreal y = random.generateDouble() * h;
            QPainterPath curve(QPointF(0, y));
            curve.cubicTo(QPointF(0.3 * w, y - 55), QPointF(0.6 * w, y + 90), QPointF(w, y - 20));
            painter.drawPath(curve);
        }
        // A pen of width 0 is cosmetic in QPainter: one pixel wide whatever the scaling.
        painter.setPen(QPen(withOpacity(colours.outline, 0.45), 0));
        // An item narrower or lower than 12 would give a negative side, such as 10 - 12 = -2, so
        // it is held at 0.
        painter.drawRect(QRectF(6, 6, std::max<qreal>(w - 12, 0), std::max<qreal>(h - 12, 0)));
    }
    painter.restore();
}
