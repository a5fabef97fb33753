#pragma once
#include "core/platform/system_color_scheme.h"

#include <QDBusVariant>
#include <QPointer>
#include <QQuickWindow>

// Follows the desktop's colour-scheme preference (freedesktop settings portal), read when the
// window is made and whenever the desktop reports a change. When it cannot be read, nothing
// changes.
class SystemTheme : public SystemColorScheme
{
    Q_OBJECT
public:
    explicit SystemTheme(QObject* parent = nullptr);

    // The window painted in the desktop's scheme, now and at every change.
    void setWindow(QQuickWindow* window);

    bool prefersDark() const override { return m_dark; }

    // The portal's values: 0 no preference, 1 dark, 2 light.
    void apply(uint colorScheme);

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read();
    void paintWindow();

    QPointer<QQuickWindow> m_window;
    bool m_known = false;
    bool m_dark = false;
};
