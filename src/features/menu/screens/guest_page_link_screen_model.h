#pragma once
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"

#include <QtQml/qqmlregistration.h>

// A guest page that the browser shows rather than the app (order lookup, status, feedback,
// reservation): its address on the guest pages, to open in the system browser or copy.
class GuestPageLinkScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(QString path MEMBER m_path NOTIFY addressChanged)
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
public:
    explicit GuestPageLinkScreenModel(QObject* parent = nullptr);

    // The guest front's address while the store is open to the network, else this machine's,
    // followed by the path and query of the route.
    QString address() const;

    Q_INVOKABLE void openInBrowser();
    Q_INVOKABLE void copyLink();

    SnackBarHost* snackBar() { return &m_snackBar; }

signals:
    void addressChanged();

private:
    void attach(const ServiceSet* services) override;

    const ServiceSet* m_services = nullptr;
    SnackBarHost m_snackBar;
    QString m_path;
};
