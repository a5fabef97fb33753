#pragma once
#include "core/async/completion.h"
#include "features/products/services/catalogue_tools.h"

#include <QObject>
#include <memory>

// The shared library dialog as the screens open it: the sheet host of the page shown opens
// the dialog, and a choice made with "Use Image" (or none, when it closes) answers the one
// waiting.
class ImageLibraryRequests final : public QObject, public ImageLibraryLauncher
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ImageLibraryRequests() override { answer(std::nullopt); }

    void openLibrary() override { emit openRequested(false); }
    QCoro::Task<std::optional<AdminImageModel>> choose() override;

    // The dialog's result for the choice waiting; nothing when none waits.
    void answer(const std::optional<AdminImageModel>& entry);
    bool choosing() const { return m_waiting != nullptr; }

signals:
    void openRequested(bool selectionMode);

private:
    struct Waiting
    {
        Completion done;
        std::optional<AdminImageModel> entry;
    };
    std::shared_ptr<Waiting> m_waiting;
};
