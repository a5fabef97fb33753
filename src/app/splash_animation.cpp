#include "app/splash_animation.h"

#include <cmath>

namespace {

double bezier(double t, double p1, double p2)
{
    const double u = 1.0 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

}

double SplashAnimation::easeInOut(double t)
{
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    // Find the curve parameter whose x is t, then read its y.
    double low = 0.0;
    double high = 1.0;
    double s = t;
    for (int i = 0; i < 40; ++i) {
        s = (low + high) / 2;
        if (bezier(s, 0.42, 0.58) < t)
            low = s;
        else
            high = s;
    }
    return bezier(s, 0.0, 1.0);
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
