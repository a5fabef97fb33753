#include "core/widgets/qr_code_item.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include <qrencode.h>

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_matrix = encode(text);
    emit textChanged();
    update();
}

void QrCodeItem::setMargin(qreal margin)
{
    if (qFuzzyCompare(margin, m_margin))
        return;
    m_margin = margin;
    emit marginChanged();
    update();
}

std::optional<QrCodeItem::Matrix> QrCodeItem::encode(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return std::nullopt;
    // 8-bit mode encodes the UTF-8 bytes as they are; version 0 lets the library pick the smallest.
    QRcode* code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                                     QR_ECLEVEL_L);
    if (!code)
        return std::nullopt;
    Matrix matrix;
    matrix.width = code->width;
    matrix.dark.resize(size_t(code->width) * size_t(code->width));
    for (size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return matrix;
}

void QrCodeItem::draw(QPainter& painter, const Matrix& matrix, const QRectF& area, qreal margin)
{
    painter.fillRect(area, Qt::white);
    const qreal inner = std::max<qreal>(area.width() - 2 * margin, 0);
    const qreal module = inner / matrix.width;
    const QPointF origin = area.topLeft() + QPointF(margin, margin);
    for (int y = 0; y < matrix.width; ++y) {
        for (int x = 0; x < matrix.width; ++x) {
            if (!matrix.dark[size_t(y) * size_t(matrix.width) + size_t(x)])
                continue;
            // Whole-pixel edges, so neighbouring modules meet without seams.
            const QPointF from = origin + QPointF(x * module, y * module);
            const QPointF to = origin + QPointF((x + 1) * module, (y + 1) * module);
            painter.fillRect(QRectF(QPointF(std::round(from.x()), std::round(from.y())),
                                    QPointF(std::round(to.x()), std::round(to.y()))),
                             Qt::black);
        }
    }
}

QImage QrCodeItem::render(const QString& text, int side, qreal margin)
{
    const std::optional<Matrix> matrix = encode(text);
    if (!matrix)
        return {};
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    draw(painter, *matrix, QRectF(0, 0, side, side), margin);
    return image;
}

void QrCodeItem::paint(QPainter* painter)
{
    const qreal side = std::min(width(), height());
    const QRectF area((width() - side) / 2, (height() - side) / 2, side, side);
    if (!m_matrix) {
        painter->fillRect(area, Qt::white);
        return;
    }
    draw(*painter, *m_matrix, area, m_margin);
}
