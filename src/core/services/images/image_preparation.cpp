/*
 * Decodes photos through one shared reader, readPlanned, and writes them back as JPEG. Each caller
 * hands the reader a plan that picks, from the stored size, what to cut out and how small to
 * decode; the caller then scales again if the result is not yet the size it wants. An undecodable
 * photo travels as an empty optional up to the coroutines, which turn it into an exception once
 * the pool's work is done.
 */
#include "core/services/images/image_preparation.h"

#include "core/async/background.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QImageWriter>
#include <cmath>
#include <stdexcept>

namespace ImagePreparation {

namespace {

QByteArray encodeJpeg(const QImage& image)
{
    return jpeg(image, jpegQuality);
}

// What of the stored pixels is decoded, and to what size.
struct Reading
{
    // Both start invalid, which leaves that step out: a default Reading takes the whole picture at
    // its stored size. They count in stored pixels, before the orientation tag turns anything.
    QRect clip;
    QSize scaled;
};

// Decodes the photo upright as `plan` says from its stored size and whether its orientation
// turns it a quarter; nothing when undecodable. A format that cannot decode smaller decodes in
// full, so the reader may take a photo of up to maxPixels at four bytes each.
template <typename Plan>
std::optional<QImage> readPlanned(const QByteArray& bytes, Plan plan)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The orientation tag turns the pixels, so a phone photo taken sideways is stored upright.
    reader.setAutoTransform(true);
    // The limit is given in megabytes: 800,000,000 bytes divide down to 762, and the 1 added makes
    // up for the part cut off.
    reader.setAllocationLimit(int(maxPixels * 4 / (1024 * 1024)) + 1);
    // Some formats give no size before decoding. The plan is then skipped and the picture is read
    // whole, which is why the callers check the size they get.
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty()) {
        // The flag is also part of the 270-degree turn and of the mirrored quarter turns, so it
        // covers each case where width and height change places.
        const Reading reading = plan(stored, reader.transformation().testFlag(QImageIOHandler::TransformationRotate90));
        // The reader clips first and scales the clipped part afterwards, so the clip is in stored
        // pixels and not in scaled ones.
        if (reading.clip.isValid())
            reader.setClipRect(reading.clip);
        if (reading.scaled.isValid())
            reader.setScaledSize(reading.scaled);
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

QByteArray required(std::optional<QByteArray> prepared, const QString& undecodableText)
{
    if (!prepared)
        throw std::runtime_error(undecodableText.toStdString());
    return std::move(*prepared);
}

}

QByteArray jpeg(const QImage& image, int quality)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // JPEG has no alpha channel, so the pixels are brought to plain 32-bit RGB first.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        throw std::runtime_error(writer.errorString().toStdString());
    return encoded;
}

QStringList pickedExtensions()
{
    return {QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpeg"),
            QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("webp")};
}

QString tooLargeMessage(qint64 byteCount)
{
    // 16,000,000 bytes give "15.3 MB" against the limit of 15.
    return QStringLiteral("Image too large (%1 MB). Maximum size is %2 MB.")
        .arg(QString::number(double(byteCount) / 1024.0 / 1024.0, 'f', 1))
        .arg(maxPickedBytes / 1024 / 1024);
}

std::optional<QImage> decode(const QByteArray& bytes)
{
    return readPlanned(bytes, [](QSize, bool) { return Reading{}; });
}

std::optional<QByteArray> squareJpeg(const QByteArray& bytes, int side)
{
    // The centre square of the stored pixels is the centre square however the tag turns them.
    const std::optional<QImage> square = readPlanned(bytes, [side](QSize stored, bool) {
        // A stored 4000 x 3000 photo is clipped to 3000 x 3000 from x 500, y 0, cutting the same
        // amount from both ends.
        const int shortest = std::min(stored.width(), stored.height());
        return Reading{QRect((stored.width() - shortest) / 2, (stored.height() - shortest) / 2, shortest, shortest),
                       QSize(side, side)};
    });
    if (!square)
        return std::nullopt;
    if (square->size() == QSize(side, side))
        return encodeJpeg(*square);
    return encodeJpeg(square->scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

std::optional<QByteArray> libraryJpeg(const QByteArray& bytes)
{
    const std::optional<QImage> image = readPlanned(bytes, [](QSize stored, bool turned) {
        // The limit holds for the width after turning. A photo stored 4000 x 3000 and turned is
        // 3000 wide upright, so the factor is 0.3 and it is decoded at 1200 x 900, which turns
        // into 900 x 1200.
        const int uprightWidth = turned ? stored.height() : stored.width();
        if (uprightWidth <= libraryWidth)
            return Reading{};
        const double factor = double(libraryWidth) / double(uprightWidth);
        const QSize scaled(std::max(1, int(std::lround(stored.width() * factor))),
                           std::max(1, int(std::lround(stored.height() * factor))));
        // The side that becomes the upright width is set to the limit itself, not to a rounded
        // product, so the check after decoding finds nothing left to scale.
        return Reading{QRect(), turned ? QSize(scaled.width(), libraryWidth) : QSize(libraryWidth, scaled.height())};
    });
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
