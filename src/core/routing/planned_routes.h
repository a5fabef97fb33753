#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The paths of screens not built yet that something already links to, named once for the
// placeholders standing in for them and the links leading there. Each moves into its feature's
// routes when the screen is built.
class PlannedRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString notifications READ notifications CONSTANT)
    Q_PROPERTY(QString support READ support CONSTANT)
    Q_PROPERTY(QString operatorAnalytics READ operatorAnalytics CONSTANT)
    Q_PROPERTY(QString operatorErrors READ operatorErrors CONSTANT)
    Q_PROPERTY(QString operatorPerformance READ operatorPerformance CONSTANT)
    Q_PROPERTY(QString operatorUserCosts READ operatorUserCosts CONSTANT)
    Q_PROPERTY(QString operatorNotifications READ operatorNotifications CONSTANT)
    Q_PROPERTY(QString operatorSupport READ operatorSupport CONSTANT)
    Q_PROPERTY(QString operatorNps READ operatorNps CONSTANT)
    Q_PROPERTY(QString operatorImageLibrary READ operatorImageLibrary CONSTANT)
public:
    using QObject::QObject;

    static QString notifications() { return QStringLiteral("/notifications"); }
    static QString support() { return QStringLiteral("/support"); }
    // The operator console's pages, which its navigation links to.
    static QString operatorAnalytics() { return QStringLiteral("/super-admin/analytics"); }
    static QString operatorErrors() { return QStringLiteral("/super-admin/errors"); }
    static QString operatorPerformance() { return QStringLiteral("/super-admin/performance"); }
    static QString operatorUserCosts() { return QStringLiteral("/super-admin/user-costs"); }
    static QString operatorNotifications() { return QStringLiteral("/super-admin/notifications"); }
    static QString operatorSupport() { return QStringLiteral("/super-admin/support"); }
    static QString operatorNps() { return QStringLiteral("/super-admin/nps"); }
    static QString operatorImageLibrary() { return QStringLiteral("/super-admin/image-library"); }
};
