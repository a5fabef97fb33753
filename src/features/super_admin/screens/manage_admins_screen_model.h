#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"

#include <QVariantList>

class AdminEmailsProvider;
class AdminFirestoreService;
class IsPrimaryOwnerProvider;

// "/super-admin/manage-admins": the operator list, the primary owner first; only the primary
// owner adds and removes (the cloud refuses anyone else), and a deployment address, which
// passes whatever the list says, is shown with its badge and no remove button.
class ManageAdminsScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(bool isPrimaryOwner READ isPrimaryOwner NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
public:
    explicit ManageAdminsScreenModel(QObject* parent = nullptr);
    explicit ManageAdminsScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~ManageAdminsScreenModel() override;

    // Each entry: "email", "subtitle", "badge" ("Owner", "Deployment" or empty) and "removable".
    QVariantList entries() const { return m_entries; }
    bool isPrimaryOwner() const;
    QString notice() const;
    QString countText() const { return countTextOf(int(m_entries.size())); }

    // "1 Admin", "2 Admins".
    static QString countTextOf(int count);
    // The add dialog's check of the typed text: empty when it passes.
    Q_INVOKABLE static QString validate(const QString& text);

    // Adds the trimmed text; the result is told in a snack bar and the list read again.
    Q_INVOKABLE bool add(const QString& text);
    Q_INVOKABLE bool remove(const QString& email);
    Q_INVOKABLE void refresh();

    SnackBarHost* snackBar() { return &m_snackBar; }

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    SnackBarHost m_snackBar;
    void show();
    bool change(const QString& action, const QString& email, const QString& done, const QString& failed,
                SnackBarTone failedTone);

    const AdminFirestoreService* m_service = nullptr;
    ProviderHandle<AdminEmailsProvider> m_list;
    ProviderHandle<IsPrimaryOwnerProvider> m_primary;
    QVariantList m_entries;
};
