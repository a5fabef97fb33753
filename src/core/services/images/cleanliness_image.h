#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <functional>

// The evidence photo of a cleanliness check: upright, at most 1280 pixels on its longer side,
// JPEG at quality 80, at most 2,097,152 bytes (never encoded again at a lower quality).
namespace CleanlinessImage {

inline constexpr int maxSide = 1280;
inline constexpr int quality = 80;
inline constexpr qint64 maxBytes = 2097152;

// Encodes the prepared pixels at a quality; the JPEG writer unless a test gives another.
using Encoder = std::function<QByteArray(const QImage& image, int quality)>;

// The size the photo is kept at.
QSize boundedSize(QSize size);

// Refuses, as state errors, fewer than 4 bytes, an undecodable image and an encoding over the limit.
QByteArray prepare(const QByteArray& bytes, const Encoder& encoder = {});

}  // namespace CleanlinessImage

// CleanlinessImage::prepare on the thread pool, which gets the bytes and gives back the JPEG.
QCoro::Task<QByteArray> prepareCleanlinessImage(QByteArray bytes, CleanlinessImage::Encoder encoder = {});
