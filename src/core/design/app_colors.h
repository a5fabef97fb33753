#pragma once
#include "core/design/theme_palette.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The colour tokens every screen reads when it builds. They start as the house green and
// follow the primary colour of the theme settings through updatePrimary. One set per app
// context; QML reaches the context's set as the singleton AppColors.
class AppColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor primaryDark READ primaryDark NOTIFY changed)
    Q_PROPERTY(QColor primaryBg READ primaryBg NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor secondaryDark READ secondaryDark NOTIFY changed)
    // The success gradient runs from the top-left to the bottom-right corner between these.
    Q_PROPERTY(QColor successGradientStart READ successGradientStart NOTIFY changed)
    Q_PROPERTY(QColor successGradientEnd READ successGradientEnd NOTIFY changed)
public:
    // No default argument on purpose: QML calls create() only for a type it cannot build
    // itself, and would otherwise give every engine colours of its own.
    explicit AppColors(QObject* parent);
    static AppColors* create(QQmlEngine* engine, QJSEngine*);

    QColor primary() const { return m_primary; }
    QColor primaryDark() const { return m_primaryDark; }
    QColor primaryBg() const { return m_primaryBg; }
    QColor secondary() const { return m_secondary; }
    QColor secondaryDark() const { return m_secondaryDark; }
    QColor successGradientStart() const { return m_secondary; }
    QColor successGradientEnd() const { return m_secondaryDark; }

    Q_INVOKABLE void updatePrimary(const QColor& color);
    // The neutral colours of the light or the dark theme.
    Q_INVOKABLE ThemePalette palette(bool dark) const { return ThemePalette::of(dark); }

    // The colour with its HSL lightness lowered by `amount`, clamped at black.
    static QColor darken(const QColor& color, double amount);

signals:
    void changed();

private:
    QColor m_primary;
    QColor m_primaryDark;
    QColor m_primaryBg;
    QColor m_secondary;
    QColor m_secondaryDark;
};
