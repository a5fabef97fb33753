#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The texts and glyphs of the sync display: the indicator, the details sheet, the offline
// strip and the per-record dot.
class SyncDisplay : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum IndicatorState { Synced, Pending, Offline };
    Q_ENUM(IndicatorState)

    using QObject::QObject;

    Q_INVOKABLE static IndicatorState indicatorState(bool online, int unsynced);
    // The count badge: empty for none, "9+" from 10.
    Q_INVOKABLE static QString badgeText(int unsynced);
    // The offline strip's text.
    Q_INVOKABLE static QString offlineText(int unsynced);
    // The sheet's total row.
    Q_INVOKABLE static QString totalText(int unsynced);
    Q_INVOKABLE static QString collectionDisplayName(const QString& collection);
    Q_INVOKABLE static QString collectionIcon(const QString& collection);
};
