// --plot FILE.svg | FILE.png: each estimate's relative deviation from its
// count, log10 |(estimate - count) / count|, against log10 x, drawn through
// PLplot (driver svg, or pngcairo for .png).
#ifndef VOXA_PLOT_H
#define VOXA_PLOT_H

#include <string>
#include <vector>

struct PlotSeries {
    std::string label;
    std::vector<double> log10_x, log10_deviation; // points with a count
};

// Throws UsageError for a file name without .svg or .png, or when PLplot
// cannot write it.
void write_plot(const std::string& file, const std::vector<PlotSeries>& series);

#endif
