#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The feedback feature's paths, named once; `module` is the QML module holding its screens.
class FeedbackRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString feedback READ feedback CONSTANT)
    Q_PROPERTY(QString dashboard READ dashboard CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.feedback";

    static QString feedback() { return QStringLiteral("/feedback"); }
    static QString dashboard() { return QStringLiteral("/feedback-dashboard"); }
};
