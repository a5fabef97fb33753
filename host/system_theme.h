#pragma once
#include <QDBusVariant>
#include <QObject>

class QQuickWindow;

// Follows the desktop's colour-scheme preference (freedesktop settings portal), read when the
// window is made and whenever the desktop reports a change. When it cannot be read, nothing
// changes.
class SystemTheme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool known READ known NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
public:
    explicit SystemTheme(QQuickWindow* window, QObject* parent = nullptr);

    bool known() const { return m_known; }
    bool dark() const { return m_dark; }

    // The portal's values: 0 no preference, 1 dark, 2 light.
    void apply(uint colorScheme);

signals:
    void changed();

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read();

    QQuickWindow* m_window;
    bool m_known = false;
    bool m_dark = false;
};
