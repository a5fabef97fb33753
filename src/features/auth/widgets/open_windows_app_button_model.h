#pragma once
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ServiceSet;

// "Open Windows App": opens the desktop link in this window, which brings the running desktop
// window to the front; says so when nothing took the link.
class OpenWindowsAppButtonModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr auto desktopLink = "quelmorestaurants://auth-complete";

    explicit OpenWindowsAppButtonModel(QObject* parent = nullptr);
    explicit OpenWindowsAppButtonModel(const ServiceSet& services, QObject* parent = nullptr);

    Q_INVOKABLE void open();

protected:
    void attach(const ServiceSet* services) override;

private:
    QPointer<const ServiceSet> m_services;
};
