#pragma once
#include "core/providers/provider_base.h"
#include "features/hotels/models/hotel_info.h"

#include <QObject>
#include <QPointer>
#include "core/widgets/screen_model.h"
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ServiceSet;
class AuthNotifierProvider;
class RestaurantCreationProvider;
class VisibleHotelsProvider;

// The store list: runs the list's repair steps once when it opens, opens the only active
// store by itself under "auto", and opens, creates, switches on or off and logs out on the
// user's word. Navigation goes to the screen as a signal.
class HotelSelectorScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool autoOpen READ autoOpen WRITE setAutoOpen NOTIFY changed)
    Q_PROPERTY(QVariantList hotels READ hotels NOTIFY changed)
    Q_PROPERTY(bool ownsStore READ ownsStore NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString ownerName READ ownerName NOTIFY changed)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(bool isDemo READ isDemo NOTIFY changed)
    Q_PROPERTY(bool showCreateButton READ showCreateButton NOTIFY changed)
    Q_PROPERTY(QString creatingName READ creatingName NOTIFY changed)
    Q_PROPERTY(bool defaultStepDone READ defaultStepDone NOTIFY changed)
    Q_PROPERTY(QString openingStoreId READ openingStoreId NOTIFY changed)
public:
    explicit HotelSelectorScreenModel(QObject* parent = nullptr);
    HotelSelectorScreenModel(const ServiceSet& services, bool autoOpen, QObject* parent = nullptr);
    ~HotelSelectorScreenModel() override;

    bool autoOpen() const { return m_autoOpen; }
    void setAutoOpen(bool autoOpen);
    QVariantList hotels() const;
    bool ownsStore() const;
    QString title() const;
    QString subtitle() const;
    QString ownerName() const;
    QString avatarLetter() const;
    QString email() const;
    bool isDemo() const;
    bool showCreateButton() const;
    QString creatingName() const;
    bool defaultStepDone() const { return m_defaultStepDone; }
    QString openingStoreId() const { return m_opening; }

    Q_INVOKABLE void openHotel(const QString& storeId);
    // The owner's status chip: active → suspended, otherwise → active.
    Q_INVOKABLE void toggleHotelStatus(const QString& storeId);
    Q_INVOKABLE void setHotelActive(const QString& storeId);
    // The create dialog's answer; a blank name creates nothing.
    Q_INVOKABLE void createHotel(const QString& name);
    Q_INVOKABLE void logout();

    // "[area/code] message" reads as its message; "Exception: message" likewise.
    static QString readableError(const QString& text);
    // The role colour of a card, by the role in lower case.
    Q_INVOKABLE static QString roleColor(const QString& role);

signals:
    void changed();
    void navigate(const QString& location);
    void createFailed(const QString& text);

private:
    void attach(const ServiceSet* services) override;
    // The list's status: loading until the first list (or the default step) is in, then
    // failed with "Error: " and the error, empty, or ready.
    void updateStatus();
    void runStartSteps();
    void checkSignInRedirect();
    std::optional<HotelInfo> listed(const QString& storeId) const;
    void openStore(const HotelInfo& store);
    void setStatusOf(const QString& storeId, const QString& status);

    QPointer<const ServiceSet> m_services;
    ProviderHandle<VisibleHotelsProvider> m_visible;
    ProviderHandle<RestaurantCreationProvider> m_creation;
    ProviderHandle<AuthNotifierProvider> m_auth;
    bool m_autoOpen = false;
    bool m_defaultStepDone = false;
    bool m_redirectScheduled = false;
    bool m_started = false;
    QString m_opening;
};
