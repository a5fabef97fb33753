#pragma once
#include "core/design/theme_palette.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The Material 3 type scale in pixels, each size already multiplied by the user's font size
// scale.
struct TextTheme
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(double displayLarge MEMBER displayLarge)
    Q_PROPERTY(double displayMedium MEMBER displayMedium)
    Q_PROPERTY(double displaySmall MEMBER displaySmall)
    Q_PROPERTY(double headlineLarge MEMBER headlineLarge)
    Q_PROPERTY(double headlineMedium MEMBER headlineMedium)
    Q_PROPERTY(double headlineSmall MEMBER headlineSmall)
    Q_PROPERTY(double titleLarge MEMBER titleLarge)
    Q_PROPERTY(double titleMedium MEMBER titleMedium)
    Q_PROPERTY(double titleSmall MEMBER titleSmall)
    Q_PROPERTY(double bodyLarge MEMBER bodyLarge)
    Q_PROPERTY(double bodyMedium MEMBER bodyMedium)
    Q_PROPERTY(double bodySmall MEMBER bodySmall)
    Q_PROPERTY(double labelLarge MEMBER labelLarge)
    Q_PROPERTY(double labelMedium MEMBER labelMedium)
    Q_PROPERTY(double labelSmall MEMBER labelSmall)
public:
    double displayLarge = 57;
    double displayMedium = 45;
    double displaySmall = 36;
    double headlineLarge = 32;
    double headlineMedium = 28;
    double headlineSmall = 24;
    double titleLarge = 22;
    double titleMedium = 16;
    double titleSmall = 14;
    double bodyLarge = 16;
    double bodyMedium = 14;
    double bodySmall = 12;
    double labelLarge = 14;
    double labelMedium = 12;
    double labelSmall = 11;

    TextTheme scaled(double scale) const;

    friend bool operator==(const TextTheme&, const TextTheme&) = default;
};

// The application theme of one brightness: the colour scheme over the neutral colours of the
// palette, the font family and the type scale.
struct ThemeData : ThemePalette
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool dark MEMBER dark)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily)
    Q_PROPERTY(TextTheme textTheme MEMBER textTheme)
public:
    bool dark = false;
    QColor primary;
    QColor secondary;
    QColor onPrimary;
    QColor onError;
    // Empty when the chosen family is not on this device: the application's default applies.
    QString fontFamily;
    TextTheme textTheme;

    friend bool operator==(const ThemeData&, const ThemeData&) = default;
};

Q_DECLARE_METATYPE(TextTheme)
Q_DECLARE_METATYPE(ThemeData)
