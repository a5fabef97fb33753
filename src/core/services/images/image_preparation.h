#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

// Turns a picked photo into the small JPEGs the cloud keeps: squares for products (150) and
// for the profile and logo (200), photos at most 900 wide for the shared library. Decoding
// turns a photo upright by its orientation tag and decodes it at the size it is prepared to,
// so a phone's photo of up to 200 megapixels is taken. The slow part runs on the thread pool.
namespace ImagePreparation {

inline constexpr qint64 maxPickedBytes = 15 * 1024 * 1024;
inline constexpr int productSide = 150;
inline constexpr int profileSide = 200;
inline constexpr int libraryWidth = 900;
inline constexpr int jpegQuality = 85;
// The largest photo taken whole by a format that cannot decode at a smaller size.
inline constexpr qint64 maxPixels = 200'000'000;

// What the pickers offer.
QStringList pickedExtensions();

// "Image too large (15.0 MB). Maximum size is 15 MB." for a file over 15 MiB.
QString tooLargeMessage(qint64 byteCount);
inline const QString unsupportedImageText = QStringLiteral("The selected file is not a supported image.");

// The image as JPEG at `quality`; throws when the encoder fails.
QByteArray jpeg(const QImage& image, int quality);

// The photo upright at its own size; nothing when the bytes are no image the codecs know.
std::optional<QImage> decode(const QByteArray& bytes);

// The centre square, scaled to `side` by `side`, as JPEG; nothing when undecodable.
std::optional<QByteArray> squareJpeg(const QByteArray& bytes, int side);
// The photo at most 900 wide, keeping its shape, as JPEG; nothing when undecodable.
std::optional<QByteArray> libraryJpeg(const QByteArray& bytes);

// squareJpeg off the UI thread; an undecodable file fails with unsupportedImageText.
QCoro::Task<QByteArray> prepareSquare(QByteArray bytes, int side);
// libraryJpeg off the UI thread; an undecodable file fails with `undecodableText`.
QCoro::Task<QByteArray> prepareLibraryPhoto(QByteArray bytes, QString undecodableText);

}
