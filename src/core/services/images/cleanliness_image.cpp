/*
 * Shrinks a camera photo to the evidence size and encodes it once, with the work done on the
 * thread pool. Whatever prepare throws there reaches the caller through the awaited future.
 */
#include "core/services/images/cleanliness_image.h"

#include "core/async/background.h"
#include "core/data/db/database_error.h"
#include "core/services/images/image_preparation.h"

#include <QCoroFuture>
#include <cmath>

namespace CleanlinessImage {

// Scales by the longer side: 4000 x 3000 becomes 1280 x 960. The floor of 1 keeps a thin strip
// from vanishing, as 5000 x 1 would round to a height of 0.
QSize boundedSize(QSize size)
{
    if (size.width() <= maxSide && size.height() <= maxSide)
        return size;
    if (size.width() >= size.height())
        return {maxSide, std::max(1, int(std::lround(double(size.height()) * maxSide / size.width())))};
    return {std::max(1, int(std::lround(double(size.width()) * maxSide / size.height()))), maxSide};
}

QByteArray prepare(const QByteArray& bytes, const Encoder& encoder)
{
    if (bytes.size() < 4)
        throw DatabaseError::state(QStringLiteral("Camera image is empty or incomplete."));
    std::optional<QImage> image = ImagePreparation::decode(bytes);
    if (!image)
        throw DatabaseError::state(QStringLiteral("Camera image cannot be decoded."));
    const QSize kept = boundedSize(image->size());
    // boundedSize has already kept the shape, so the scaling must hit its size exactly.
    if (kept != image->size())
        image = image->scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray encoded = encoder ? encoder(*image, quality) : ImagePreparation::jpeg(*image, quality);
    if (encoded.size() > maxBytes)
        throw DatabaseError::state(QStringLiteral("Photo exceeds the 2 MB evidence limit."));
    return encoded;
}

}  // namespace CleanlinessImage

QCoro::Task<QByteArray> prepareCleanlinessImage(QByteArray bytes, CleanlinessImage::Encoder encoder)
{
    // The job captures copies, so it does not depend on this coroutine's frame while it runs.
    QFuture<QByteArray> work = runInBackground([bytes, encoder] { return CleanlinessImage::prepare(bytes, encoder); });
    const QByteArray prepared = co_await work;
    co_return prepared;
}
