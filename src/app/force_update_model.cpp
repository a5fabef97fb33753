/*
 * Drives one update attempt at a time and shows it as a status, a progress value and a text. The
 * download coroutine turns each way it can end into an Attempt, and the model maps that to its
 * status. Both the updater and the model are held weakly across the waits, since either may be
 * destroyed meanwhile.
 */
#include "app/force_update_model.h"
#include "app/engine_services.h"

#include "core/services/updater.h"
#include "core/utils/error_text.h"

#include <QCoreApplication>

namespace {

enum class Result { Ready, Failed, Error };
struct Attempt
{
    Result result = Result::Failed;
    QString error;
};

QCoro::Task<Attempt> download(QPointer<Updater> updater, std::function<void(double)> progress)
{
    try {
        if (!updater)
            co_return Attempt{Result::Failed, {}};
        const UpdateCheckResult check = co_await updater->checkForUpdate();
        // The updater is tested again because it may have gone while the check was awaited.
        if (check.status != UpdateStatus::updateAvailable || !check.versionInfo || !updater)
            co_return Attempt{Result::Failed, {}};
        const bool staged = co_await updater->downloadAndInstall(*check.versionInfo, progress);
        co_return Attempt{staged ? Result::Ready : Result::Failed, {}};
    } catch (const std::exception&) {
        co_return Attempt{Result::Error, errorFirstLine(std::current_exception())};
    }
}

}

ForceUpdateModel::ForceUpdateModel(QObject* parent) : ScreenModel(parent)
{
    setStatus(Status::Ready);
}

ForceUpdateModel::ForceUpdateModel(Updater* updater, QObject* parent) : ForceUpdateModel(parent)
{
    // Set before attaching, because attach keeps an updater that is already there and otherwise
    // takes the engine's.
    m_updater = updater;
    attachTo(nullptr);
}

void ForceUpdateModel::attach(const ServiceSet*)
{
    if (m_updater)
        return;
    if (EngineServices* services = EngineServices::of(this))
        m_updater = services->updater;
}

QString ForceUpdateModel::progressText() const
{
    if (m_progress <= 0)
        return QStringLiteral("Preparing download...");
    // The cast cuts off the fraction, so 0.129 shows as 12% and 100% appears only at the full
    // value.
    return QStringLiteral("Downloading... %1%").arg(int(m_progress * 100));
}

void ForceUpdateModel::update()
{
    // A second click during a download would start a parallel one.
    if (downloading())
        return;
    m_progress = 0;
    setStatus(Status::Loading);
    emit changed();
    QPointer<ForceUpdateModel> self(this);
    // The updater may call this after the page has closed, so it checks the weak pointer first.
    auto progress = [self](double fraction) {
        if (self) {
            self->m_progress = fraction;
            emit self->changed();
        }
    };
    run(download(m_updater, progress), [this](const Attempt& attempt) {
        switch (attempt.result) {
        case Result::Ready:
            m_ready = true;
            setStatus(Status::Ready);
            break;
        case Result::Failed:
            setStatus(Status::Failed, QStringLiteral("Update failed. Please try again."));
            break;
        case Result::Error:
            setStatus(Status::Failed, QStringLiteral("Update failed: ") + attempt.error);
            break;
        }
        emit changed();
    });
}

void ForceUpdateModel::restart()
{
    // This only asks the event loop to end with code 0, so the call returns before the program
    // closes.
    QCoreApplication::exit(0);
}
