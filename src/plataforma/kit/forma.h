// Outlines of the kit's rounded shapes as canvas polygons.
//
// Tk's canvas has no rounded rectangle, and its smoothed polygons bulge past
// their control points, so corners are drawn as short chords of a quarter
// circle: enough of them that a corner looks round at the radii the screens
// use (up to about 20 px), few enough that redrawing stays cheap.
#pragma once

#include <vector>

namespace vorelian::kit {

// Closed polygon (x0, y0, x1, y1, ...) of the rectangle from (x0, y0) to
// (x1, y1) with corners of radius `raio`. The radius is clamped to half the
// shorter side; a radius <= 0 gives the four corners only. An empty or
// inverted rectangle gives an empty list.
std::vector<double> retangulo_arredondado(double x0, double y0, double x1, double y1, double raio);

}  // namespace vorelian::kit
