#pragma once
#include "core/services/snack_bar_messenger.h"

#include <QColor>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// A page's snack-bar host for QML: the latest message replaces the one shown, stays for its
// duration (or until used or dismissed when it has none) and runs its action when asked.
class SnackBarHost : public SnackBarMessenger
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showing READ showing NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // A success, warning or error message, shown in its tone's colour.
    Q_PROPERTY(bool toned READ toned NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
public:
    explicit SnackBarHost(QObject* parent = nullptr);

    void showSnackBar(const SnackBarMessage& message) override;
    // A page's message as its view-model says it (ScreenModel::message).
    void showMessage(const QString& text, SnackBarTone tone, int durationMs);

    bool showing() const { return m_message.has_value(); }
    QString text() const { return m_message ? m_message->text : QString(); }
    bool toned() const { return tone() != SnackBarTone::standard; }
    QColor background() const;
    QString actionLabel() const { return m_message ? m_message->actionLabel : QString(); }
    SnackBarTone tone() const { return m_message ? m_message->tone : SnackBarTone::standard; }
    // How long the message shown stays; none while it waits for the user.
    std::optional<std::chrono::milliseconds> duration() const { return m_message ? m_message->duration : std::nullopt; }

    // Runs the message's action and takes the message away.
    Q_INVOKABLE void act();
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    std::optional<SnackBarMessage> m_message;
    QTimer m_timer;
};
