#pragma once
#include <QDBusVariant>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Whether the desktop asks for reduced motion (its animations switched off), read from the
// freedesktop settings portal and followed while the app runs. Unknown counts as full motion.
class MotionPreference : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduced READ reduced NOTIFY changed)
public:
    explicit MotionPreference(QObject* parent = nullptr);

    bool reduced() const { return m_reduced; }
    void setReduced(bool reduced);

signals:
    void changed();

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    bool m_reduced = false;
};
