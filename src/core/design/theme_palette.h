#pragma once
#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The neutral colours of one brightness: what the application theme builds on and what the
// shared cards, dialogs, switches, inputs and snack bars draw with.
struct ThemePalette
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor muted MEMBER muted)
    Q_PROPERTY(QColor border MEMBER border)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor inputFill MEMBER inputFill)
    Q_PROPERTY(QColor snackBarBackground MEMBER snackBarBackground)
    Q_PROPERTY(QColor cardShadow MEMBER cardShadow)
    Q_PROPERTY(QColor error MEMBER error)
public:
    QColor surface;            // app bar, cards, dialogs, sheets, chips
    QColor onSurface;
    QColor muted;              // input labels and hints, unselected radio buttons and switch thumbs
    QColor border;             // outlines, dividers, unselected switch tracks
    QColor background;         // the page background
    QColor inputFill;
    QColor snackBarBackground;
    QColor cardShadow;
    QColor error;

    static ThemePalette of(bool dark);

    friend bool operator==(const ThemePalette&, const ThemePalette&) = default;
};

Q_DECLARE_METATYPE(ThemePalette)
