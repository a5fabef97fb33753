/*
 * Keeps a copy of the CloudNetwork's state for the view and turns the owner's actions into calls
 * on it. The network's changed signal leads to refresh, which takes a new copy; sign-in and owner
 * changes only announce changed, because canChange works its answer out afresh. Opening, closing,
 * joining and leaving all pass through allowed, which tells the user when they may not. Errors
 * from opening or closing become snack bar messages, while those from joining go into the join
 * text.
 */
#include "features/settings/screens/store_network_screen_model.h"

#include "core/modules/service_set.h"
#include "core/platform/cloud_network.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "core/providers/provider_scope.h"

#include <exception>

StoreNetworkScreenModel::StoreNetworkScreenModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

StoreNetworkScreenModel::StoreNetworkScreenModel(const ServiceSet& services, CloudNetwork* network, QObject* parent)
    : StoreNetworkScreenModel(parent)
{
    // Set before attaching, because attach looks a network up only when none is there yet.
    m_network = network;
    attachTo(&services);
}

void StoreNetworkScreenModel::attach(const ServiceSet* services)
{
    m_services = services;
    if (!m_network && services)
        m_network = services->find<CloudNetwork>();
    if (m_network)
        connect(m_network, &CloudNetwork::changed, this, &StoreNetworkScreenModel::refresh);
    if (services) {
        connect(&services->get<FirebaseAuthNotifier>(), &FirebaseAuthNotifier::stateChanged, this, &StoreNetworkScreenModel::changed);
        m_owner = services->get<ProviderScope>().watch<CurrentStoreOwnerProvider>();
        connect(m_owner.get(), &ProviderBase::changed, this, &StoreNetworkScreenModel::changed);
    }
    refresh();
}

void StoreNetworkScreenModel::refresh()
{
    if (!m_network) {
        m_state = {};
        setStatus(Status::Empty);
        emit changed();
        return;
    }
    m_state = m_network->state();
    // While open, the choice follows the address in use, or the first if it is not listed. While
    // closed, the user's choice is left alone.
    if (m_state.open)
        m_chosen = int(std::max<qsizetype>(0, m_state.addresses.indexOf(m_state.address)));
    setStatus(Status::Ready);
    emit changed();
}

// The owner of the store open here, as the store itself says (never during a demo).
bool StoreNetworkScreenModel::canChange() const
{
    if (!m_services || !m_network || m_services->get<FirebaseAuthNotifier>().state().isDemoMode || !m_owner)
        return false;
    // An owner answer still loading or in error counts as no.
    return m_owner->hasValue() && !m_owner->isLoading() && !m_owner->hasError() && m_owner->value();
}

bool StoreNetworkScreenModel::allowed()
{
    if (canChange())
        return true;
    say(ownerOnlyText, SnackBarTone::error);
    return false;
}

// The list may shrink after a choice: index 2 with two addresses left gives 1. An empty list gives
// -1, which setOpen reports as no address.
int StoreNetworkScreenModel::addressIndex() const
{
    return m_state.addresses.isEmpty() ? -1 : std::min<int>(m_chosen, int(m_state.addresses.size()) - 1);
}

void StoreNetworkScreenModel::chooseAddress(int index)
{
    if (index < 0 || index >= m_state.addresses.size() || index == m_chosen)
        return;
    m_chosen = index;
    if (m_state.open)
        setOpen(true);
    else
        emit changed();
}

void StoreNetworkScreenModel::setOpen(bool open)
{
    if (!m_network || !allowed()) {
        // Nothing changed, but the signal makes a switch the user has already flipped read its
        // real value again.
        emit changed();
        return;
    }
    try {
        if (!open) {
            m_network->close();
        } else if (addressIndex() < 0) {
            say(QStringLiteral("This machine has no network address: connect it to the restaurant's network first."),
                SnackBarTone::error);
        } else {
            m_network->open(m_state.addresses.at(addressIndex()));
        }
    } catch (const std::exception& error) {
        say(QString::fromUtf8(error.what()), SnackBarTone::error);
    }
    // Also runs after an error, so the view shows what the network really did.
    refresh();
}

void StoreNetworkScreenModel::join(const QString& code)
{
    if (!m_network || m_joining || !allowed())
        return;
    m_joining = true;
    m_joinText.clear();
    emit changed();
    run(m_network->join(code), [this] {
        m_joining = false;
        m_joinText = QStringLiteral("Joined. Restart the program to work on the serving machine's store.");
        emit changed();
    }, [this](const QString& error) {
        m_joining = false;
        m_joinText = error;
        emit changed();
    });
}

void StoreNetworkScreenModel::leave()
{
    if (!m_network || !allowed())
        return;
    m_network->leave();
    m_joinText = QStringLiteral("Left. Restart the program to work on this machine's own store.");
    emit changed();
}
