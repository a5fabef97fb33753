#include "core/services/images/image_preparation.h"

#include "core/async/background.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QImageWriter>
#include <stdexcept>

namespace ImagePreparation {

namespace {

QByteArray encodeJpeg(const QImage& image)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        throw std::runtime_error(writer.errorString().toStdString());
    return encoded;
}

QByteArray required(std::optional<QByteArray> prepared, const QString& undecodableText)
{
    if (!prepared)
        throw std::runtime_error(undecodableText.toStdString());
    return std::move(*prepared);
}

}

QStringList pickedExtensions()
{
    return {QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpeg"),
            QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("webp")};
}

QString tooLargeMessage(qint64 byteCount)
{
    return QStringLiteral("Image too large (%1 MB). Maximum size is %2 MB.")
        .arg(QString::number(double(byteCount) / 1024.0 / 1024.0, 'f', 1))
        .arg(maxPickedBytes / 1024 / 1024);
}

std::optional<QImage> decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The orientation tag turns the pixels, so a phone photo taken sideways is stored upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QByteArray> squareJpeg(const QByteArray& bytes, int side)
{
    const std::optional<QImage> image = decode(bytes);
    if (!image)
        return std::nullopt;
    const int shortest = std::min(image->width(), image->height());
    const QImage square = image->copy((image->width() - shortest) / 2, (image->height() - shortest) / 2,
                                      shortest, shortest);
    return encodeJpeg(square.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

std::optional<QByteArray> libraryJpeg(const QByteArray& bytes)
{
    const std::optional<QImage> image = decode(bytes);
    if (!image)
        return std::nullopt;
    if (image->width() <= libraryWidth)
        return encodeJpeg(*image);
    return encodeJpeg(image->scaledToWidth(libraryWidth, Qt::SmoothTransformation));
}

QCoro::Task<QByteArray> prepareSquare(QByteArray bytes, int side)
{
    QFuture<std::optional<QByteArray>> work = runInBackground([bytes, side] { return squareJpeg(bytes, side); });
    std::optional<QByteArray> prepared = co_await work;
    co_return required(std::move(prepared), unsupportedImageText);
}

QCoro::Task<QByteArray> prepareLibraryPhoto(QByteArray bytes, QString undecodableText)
{
    QFuture<std::optional<QByteArray>> work = runInBackground([bytes] { return libraryJpeg(bytes); });
    std::optional<QByteArray> prepared = co_await work;
    co_return required(std::move(prepared), undecodableText);
}

}
