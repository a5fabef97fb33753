#include "core/widgets/splash_animation.h"

#include <QEasingCurve>
#include <QPointF>
#include <cmath>

double SplashAnimation::easeInOut(double t)
{
    static const QEasingCurve curve = [] {
        QEasingCurve bezier(QEasingCurve::BezierSpline);
        bezier.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return bezier;
    }();
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    return curve.valueForProgress(t);
}

double SplashAnimation::intensity(double value, int index, bool reducedMotion)
{
    if (reducedMotion)
        return 1.0;
    double phase = std::fmod(value - index * 0.125, 1.0);
    if (phase < 0)
        phase += 1.0;
    if (phase < 0.4)
        return easeInOut(phase / 0.4);
    if (phase < 0.8)
        return 1.0 - easeInOut((phase - 0.4) / 0.4);
    return 0.0;
}
