#pragma once
#include "features/products/services/catalogue_tools.h"

#include <QList>
#include <stdexcept>

// An editor that keeps what it was opened for (nothing: a new item).
class FakeProductEditor final : public ProductEditorLauncher
{
public:
    QList<std::optional<ProductModel>> opened;
    void openEditor(const std::optional<ProductModel>& product) override { opened << product; }
};

// A library that answers a choice with `chosen`.
class FakeImageLibrary final : public ImageLibraryLauncher
{
public:
    int opened = 0;
    int choices = 0;
    std::optional<AdminImageModel> chosen;
    void openLibrary() override { ++opened; }
    QCoro::Task<std::optional<AdminImageModel>> choose() override
    {
        ++choices;
        co_return std::optional<AdminImageModel>(chosen);
    }
};

// A queue whose counts the test sets; it keeps the calls and fails them when asked.
class FakeImageQueue final : public ProductImageQueue
{
public:
    PendingImageQueueStats current;
    QList<bool> processed;   // the force flag of each call
    int retried = 0;
    bool fails = false;

    void set(PendingImageQueueStats stats)
    {
        current = stats;
        emit statsChanged();
    }
    PendingImageQueueStats stats() const override { return current; }
    QCoro::Task<> processPendingUploads(bool force) override
    {
        processed << force;
        if (fails)
            throw std::runtime_error("Image uploads are not available in demo mode");
        co_return;
    }
    QCoro::Task<> retryFailedUploads() override
    {
        ++retried;
        if (fails)
            throw std::runtime_error("Image uploads are not available in demo mode");
        co_return;
    }
};
