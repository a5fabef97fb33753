#include "features/products/services/image_library_requests.h"

QCoro::Task<std::optional<AdminImageModel>> ImageLibraryRequests::choose()
{
    // A choice still open is answered with nothing: only the newest dialog is shown.
    answer(std::nullopt);
    const std::shared_ptr<Waiting> waiting = std::make_shared<Waiting>();
    m_waiting = waiting;
    emit openRequested(true);
    co_await waiting->done.wait();
    co_return std::optional<AdminImageModel>(waiting->entry);
}

void ImageLibraryRequests::answer(const std::optional<AdminImageModel>& entry)
{
    const std::shared_ptr<Waiting> waiting = std::exchange(m_waiting, nullptr);
    if (!waiting)
        return;
    waiting->entry = entry;
    waiting->done.finish();
}
