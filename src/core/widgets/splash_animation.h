#pragma once
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The splash's three dots: one 1200 ms controller drives all three, each dot a little behind
// the one before it; a dot swells and brightens, then fades, then rests.
class SplashAnimation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int durationMs READ durationMs CONSTANT)
public:
    using QObject::QObject;

    static constexpr int duration = 1200;
    int durationMs() const { return duration; }

    // 0 to 1 for dot `index` (0, 1, 2) at controller value `value` (0 to 1); 1 under reduced motion.
    Q_INVOKABLE static double intensity(double value, int index, bool reducedMotion = false);
    Q_INVOKABLE static double scale(double intensity) { return 0.8 + 0.2 * intensity; }
    Q_INVOKABLE static double opacity(double intensity) { return 0.35 + 0.65 * intensity; }

    // The standard ease-in-out curve, cubic Bézier (0.42, 0) (0.58, 1).
    static double easeInOut(double t);
};
