#include "app/update_offer_models.h"
#include "app/engine_services.h"

#include "core/services/updater.h"

namespace {

// Nothing unless the silent attempts have run out; then what `offer` finds.
template <typename Offer>
QCoro::Task<std::optional<AppVersionInfo>> whenDue(QPointer<Updater> updater, Offer offer)
{
    if (!updater)
        co_return std::nullopt;
    const bool due = co_await updater->shouldShowDialog();
    if (!due || !updater)
        co_return std::nullopt;
    std::optional<AppVersionInfo> info = co_await offer(*updater);
    co_return info;
}

QCoro::Task<std::optional<AppVersionInfo>> freshOffer(Updater& updater)
{
    const UpdateCheckResult check = co_await updater.checkForUpdate();
    if (check.status != UpdateStatus::updateAvailable)
        co_return std::nullopt;
    co_return std::optional<AppVersionInfo>(check.versionInfo);
}

QCoro::Task<bool> downloadOffer(QPointer<Updater> updater, AppVersionInfo info, Updater::Progress progress)
{
    if (!updater)
        co_return false;
    const bool staged = co_await updater->downloadAndInstall(std::move(info), std::move(progress));
    co_return staged;
}

}

UpdateOfferModel::UpdateOfferModel(Updater* updater, QObject* parent) : ScreenModel(parent), m_updater(updater) {}

void UpdateOfferModel::attach(const ServiceSet*)
{
    if (!m_updater) {
        if (EngineServices* services = EngineServices::of(this))
            m_updater = services->updater;
    }
    setStatus(Status::Ready);
}

QString UpdateOfferModel::percentOf(double progress)
{
    return QString::number(int(progress * 100)) + QLatin1Char('%');
}

void UpdateOfferModel::download(std::function<void(bool staged)> ended)
{
    if (m_downloading || !m_info)
        return;
    m_downloading = true;
    m_progress = 0;
    emit changed();
    QPointer<UpdateOfferModel> self(this);
    auto progress = [self](double fraction) {
        if (self) {
            self->m_progress = fraction;
            emit self->changed();
        }
    };
    const auto end = [this, ended](bool staged) {
        m_downloading = false;
        ended(staged);
        emit changed();
    };
    run(downloadOffer(m_updater, *m_info, progress), end, [end](const QString&) { end(false); });
}

UpdateBannerModel::UpdateBannerModel(Updater* updater, QObject* parent) : UpdateOfferModel(updater, parent)
{
    // Made by QML, it attaches once its engine is known.
    if (updater)
        attachTo(nullptr);
}

void UpdateBannerModel::attach(const ServiceSet* services)
{
    UpdateOfferModel::attach(services);
    run(whenDue(m_updater, [](Updater& updater) { return updater.getCachedVersionInfo(); }),
        [this](const std::optional<AppVersionInfo>& info) {
            if (!info)
                return;
            m_info = info;
            m_shown = true;
            emit changed();
        }, [](const QString&) {});
}

QString UpdateBannerModel::offerText() const
{
    return m_info ? QStringLiteral("Update v%1 available — tap to install").arg(m_info->version) : QString();
}

void UpdateBannerModel::close()
{
    m_shown = false;
    emit changed();
    if (m_updater)
        m_updater->markDialogDismissed();
}

void UpdateBannerModel::startUpdate()
{
    // A failed download brings the offer back without a word.
    download([this](bool staged) {
        if (!staged)
            return;
        m_shown = false;
        emit this->staged();
    });
}

UpdateDialogModel::UpdateDialogModel(Updater* updater, QObject* parent) : UpdateOfferModel(updater, parent)
{
    if (updater)
        attachTo(nullptr);
}

QString UpdateDialogModel::versionText() const
{
    return m_info ? QStringLiteral("Version %1 is available!").arg(m_info->version) : QString();
}

QString UpdateDialogModel::progressText() const
{
    if (progress() <= 0)
        return QStringLiteral("Preparing download...");
    return QStringLiteral("Downloading... ") + percentOf(progress());
}

void UpdateDialogModel::checkAndShow()
{
    run(whenDue(m_updater, &freshOffer), [this](const std::optional<AppVersionInfo>& info) {
        if (!info || downloading())
            return;
        m_info = info;
        m_error.clear();
        m_open = true;
        emit changed();
    }, [](const QString&) {});
}

void UpdateDialogModel::later()
{
    if (!laterShown())
        return;
    if (m_updater)
        m_updater->markDialogDismissed();
    m_open = false;
    emit changed();
}

void UpdateDialogModel::tapOutside()
{
    if (forced() || !m_open)
        return;
    m_open = false;
    emit changed();
}

void UpdateDialogModel::startUpdate()
{
    m_error.clear();
    // A dialog closed by a tap outside meanwhile says nothing of how the download ended.
    download([this](bool staged) {
        if (!staged) {
            m_error = QStringLiteral("Download failed. Please try again.");
            return;
        }
        const bool wasOpen = m_open;
        m_open = false;
        if (wasOpen)
            emit this->staged();
    });
}
