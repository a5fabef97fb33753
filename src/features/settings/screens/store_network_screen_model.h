#pragma once
#include "core/platform/cloud_network.h"
#include "core/providers/provider_base.h"
#include "features/permissions/providers/current_store_owner_provider.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"

#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>


// "/settings/network": whether this machine's store is open to the restaurant's network (off
// until its owner opens it on one of the machine's addresses), the pairing code other machines
// join by and the address guests' phones open; on another machine, joining by such a code.
// Only the owner of the store open on this machine opens, closes, joins or leaves.
class StoreNetworkScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(bool canChange READ canChange NOTIFY changed)
    Q_PROPERTY(bool joined READ joined NOTIFY changed)
    Q_PROPERTY(QString joinedTo READ joinedTo NOTIFY changed)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(QStringList addresses READ addresses NOTIFY changed)
    Q_PROPERTY(int addressIndex READ addressIndex NOTIFY changed)
    Q_PROPERTY(QString pairingCode READ pairingCode NOTIFY changed)
    Q_PROPERTY(QString guestAddress READ guestAddress NOTIFY changed)
    Q_PROPERTY(bool joining READ joining NOTIFY changed)
    Q_PROPERTY(QString joinText READ joinText NOTIFY changed)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    explicit StoreNetworkScreenModel(QObject* parent = nullptr);
    // `network` in place of the services's (a test's fake).
    StoreNetworkScreenModel(const ServiceSet& services, CloudNetwork* network, QObject* parent = nullptr);

    static inline const QString ownerOnlyText = QStringLiteral("Only the store's owner changes who reaches it.");

    bool available() const { return m_network != nullptr; }
    bool canChange() const;
    bool joined() const { return m_state.joined; }
    QString joinedTo() const { return m_state.joinedTo; }
    bool open() const { return m_state.open; }
    QStringList addresses() const { return m_state.addresses; }
    int addressIndex() const;
    QString pairingCode() const { return m_state.pairingCode; }
    QString guestAddress() const { return m_state.guestAddress; }
    bool joining() const { return m_joining; }
    // What the last join said: that it worked and what comes next, or why it did not.
    QString joinText() const { return m_joinText; }
    SnackBarHost* snackBar() { return &m_snackBar; }

    // Opens on the chosen address (the first when none was chosen), or closes.
    Q_INVOKABLE void setOpen(bool open);
    Q_INVOKABLE void chooseAddress(int index);
    Q_INVOKABLE void join(const QString& code);
    Q_INVOKABLE void leave();

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    void refresh();
    bool allowed();

    const ServiceSet* m_services = nullptr;
    QPointer<CloudNetwork> m_network;
    ProviderHandle<CurrentStoreOwnerProvider> m_owner;
    CloudNetwork::State m_state;
    int m_chosen = 0;
    bool m_joining = false;
    QString m_joinText;
    SnackBarHost m_snackBar;
};
