// SPDX-License-Identifier: MIT
#pragma once

// A timing curve: a cubic Bézier from (0, 0) to (1, 1), as animation curves are usually
// written. Progress is the fraction of the duration, the answer the fraction of the way.
class Easing {
public:
    Easing(double x1, double y1, double x2, double y2);

    static Easing easeInOut() { return Easing(0.42, 0, 0.58, 1); }
    static Easing easeOut() { return Easing(0, 0, 0.58, 1); }

    double at(double progress) const;
    // The progress at which the curve reaches `fraction`; the curves here only rise.
    double progressFor(double fraction) const;

private:
    static double bezier(double a, double b, double u);
    // The curve parameter at which the coordinate with control values a and b is `value`.
    static double parameterFor(double a, double b, double value);

    double m_x1, m_y1, m_x2, m_y2;
};
