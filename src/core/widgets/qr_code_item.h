#pragma once
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

// A QR code of a text: error correction L, the smallest version that holds it, black square
// modules on white with a quiet margin. `encodable` is false when the text does not fit in a
// QR code (the item then paints only white and the page shows its error sign instead).
class QrCodeItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)
    Q_PROPERTY(bool encodable READ encodable NOTIFY textChanged)
public:
    // The modules row by row, true for black; none when the text cannot be encoded.
    struct Matrix
    {
        int width = 0;
        std::vector<bool> dark;
    };

    explicit QrCodeItem(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    qreal margin() const { return m_margin; }
    void setMargin(qreal margin);
    bool encodable() const { return m_matrix.has_value(); }

    void paint(QPainter* painter) override;

    static std::optional<Matrix> encode(const QString& text);
    // The code drawn into a square of `side` pixels; a null image when the text cannot be encoded.
    static QImage render(const QString& text, int side, qreal margin);
    static void draw(QPainter& painter, const Matrix& matrix, const QRectF& area, qreal margin);

signals:
    void textChanged();
    void marginChanged();

private:
    QString m_text;
    qreal m_margin = 10;
    std::optional<Matrix> m_matrix;
};
