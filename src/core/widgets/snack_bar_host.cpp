#include "core/widgets/snack_bar_host.h"

#include "core/design/theme_palette.h"

SnackBarHost::SnackBarHost(QObject* parent) : SnackBarMessenger(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarHost::dismiss);
}

void SnackBarHost::showSnackBar(const SnackBarMessage& message)
{
    m_message = message;
    m_timer.stop();
    if (message.duration)
        m_timer.start(*message.duration);
    emit changed();
}

void SnackBarHost::showMessage(const QString& text, SnackBarTone tone, int durationMs)
{
    SnackBarMessage shown;
    shown.text = text;
    shown.tone = tone;
    shown.duration = std::chrono::milliseconds(durationMs);
    showSnackBar(shown);
}

QColor SnackBarHost::background() const
{
    switch (tone()) {
    case SnackBarTone::error:
        return QColor(0xEF, 0x44, 0x44);
    case SnackBarTone::warning:
        return QColor(0xF5, 0x9E, 0x0B);
    case SnackBarTone::success:
        return QColor(0x22, 0xC5, 0x5E);
    case SnackBarTone::standard:
        break;
    }
    return ThemePalette::of(false).snackBarBackground;
}

void SnackBarHost::act()
{
    const std::function<void()> action = m_message ? m_message->action : nullptr;
    dismiss();
    if (action)
        action();
}

void SnackBarHost::dismiss()
{
    m_timer.stop();
    if (!m_message)
        return;
    m_message.reset();
    emit changed();
}
