// Draws the four pictures of the About box from formulas: a plasma cloud and a marble carrying
// the title, a rippled gradient and a fiery plasma. Run by make_about_pictures.sh; the output
// is committed, so a build never runs this.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

// Value noise on a lattice from a fixed hash, smoothly interpolated; several octaves make a
// plasma-like cloud.
double lattice(int x, int y, std::uint32_t seed)
{
    // Mixes the cell coordinates and seed into 32 bits and keeps the low 24, so the value lies in
    // [0, 1] and is the same for a cell every time.
    std::uint32_t h = seed ^ (static_cast<std::uint32_t>(x) * 374761393u) ^ (static_cast<std::uint32_t>(y) * 668265263u);
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

// Smoothstep, 3t² - 2t³: its slope is 0 at t = 0 and t = 1, so neighbouring cells meet without a
// crease; smooth(0.5) = 0.5.
double smooth(double t) { return t * t * (3 - 2 * t); }

// Blends the four lattice corners of the cell holding (x, y) by smoothed fractions; floor keeps
// negative coordinates in the right cell.
double valueNoise(double x, double y, std::uint32_t seed)
{
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = smooth(x - x0), fy = smooth(y - y0);
    const double a = lattice(x0, y0, seed), b = lattice(x0 + 1, y0, seed);
    const double c = lattice(x0, y0 + 1, seed), d = lattice(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// Each octave has 0.55 of the previous amplitude, 2.03 times its frequency and its own seed;
// dividing by the summed amplitudes keeps the result in [0, 1].
double cloud(double x, double y, std::uint32_t seed, int octaves = 6)
{
    double sum = 0, amplitude = 1, total = 0, frequency = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * valueNoise(x * frequency, y * frequency, seed + 977u * i);
        total += amplitude;
        amplitude *= 0.55;
        frequency *= 2.03;
    }
    return sum / total;
}

struct Stop {
    double at;
    int r, g, b;
};

// Interpolates between the two stops around the clamped t; with violet and t = 0.5 the stops at
// 0.35 and 0.7 give f = 0.43 and red 120 + 110 * 0.43 + 0.5, truncated to 167. Past the last stop
// it gives that stop's colour.
QRgb palette(const std::vector<Stop>& stops, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            const Stop& a = stops[i - 1];
            const Stop& b = stops[i];
            const double f = (t - a.at) / (b.at - a.at);
            return qRgb(int(a.r + (b.r - a.r) * f + 0.5), int(a.g + (b.g - a.g) * f + 0.5), int(a.b + (b.b - a.b) * f + 0.5));
        }
    }
    return qRgb(stops.back().r, stops.back().g, stops.back().b);
}

// scale is the size in pixels of one lattice cell, cycles how often the palette is run through as
// the noise goes from 0 to 1.
QImage plasma(int width, int height, std::uint32_t seed, const std::vector<Stop>& stops, double scale, double cycles)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double v = cloud(x / scale, y / scale, seed);
            // Cycling the palette a few times gives the banded look of a colour-cycled plasma.
            const double t = 0.5 + 0.5 * std::sin(2 * pi * cycles * v);
            image.setPixel(x, y, palette(stops, t));
        }
    return image;
}

// Diagonal sine bands bent by five octaves of noise; the square root of the absolute sine lifts
// most values towards 1, leaving only thin dark veins where the sine crosses zero.
QImage marble(int width, int height, std::uint32_t seed, const std::vector<Stop>& stops)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double turbulence = cloud(x / 48.0, y / 48.0, seed, 5);
            const double vein = std::sin((x * 0.035 + y * 0.022) * pi + 9.0 * turbulence);
            const double t = std::pow(std::abs(vein), 0.5);
            image.setPixel(x, y, palette(stops, t));
        }
    return image;
}

// r is the distance from the centre, scaled so each corner is at 1; r * 1.15 passes the last stop
// before the corners and is clamped there, and the ripple fades to nothing at r = 1.
QImage rippledGradient(int width, int height)
{
    const std::vector<Stop> stops = {{0.0, 0, 0, 128}, {0.55, 16, 96, 176}, {1.0, 0, 255, 255}};
    QImage image(width, height, QImage::Format_RGB32);
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = (x - cx) / cx, dy = (y - cy) / cy;
            const double r = std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0);
            const double ripple = 0.06 * std::sin(r * 38.0) * (1 - r);
            image.setPixel(x, y, palette(stops, r * 1.15 + ripple));
        }
    return image;
}

// Centres the text's path, strokes it with a translucent glow at widths 9, 7, 5 and 3, so the glow
// builds up nearer the letters, then fills it.
void title(QImage& image, const QString& text, int pointSize, QColor fill, QColor glow)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(pointSize);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF box = path.boundingRect();
    path.translate((image.width() - box.width()) / 2 - box.left(), (image.height() - box.height()) / 2 - box.top());
    for (int width = 9; width >= 3; width -= 2) {
        QColor c = glow;
        c.setAlpha(60);
        painter.strokePath(path, QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.fillPath(path, fill);
}

// Converts to 24-bit RGB, saves at quality 92 and prints whether it worked.
bool save(const QImage& image, const QString& path, const char* format)
{
    const bool ok = image.convertToFormat(QImage::Format_RGB888).save(path, format, 92);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

// The optional argument is the output folder, the current one by default; the sizes match the
// About box's fade widgets, and &= runs every save, returning 1 if any failed.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    const std::vector<Stop> violet = {{0.0, 20, 0, 60}, {0.35, 120, 20, 140}, {0.7, 230, 90, 150}, {1.0, 255, 210, 120}};
    const std::vector<Stop> stone = {{0.0, 10, 30, 90}, {0.25, 60, 110, 190}, {0.6, 190, 215, 240}, {1.0, 250, 252, 255}};
    const std::vector<Stop> fire = {{0.0, 30, 0, 0}, {0.3, 160, 20, 0}, {0.65, 250, 130, 10}, {1.0, 255, 240, 160}};

    QImage startOfFirst = plasma(256, 185, 7u, violet, 110.0, 2.6);
    title(startOfFirst, QStringLiteral("Chromaplex"), 33, QColor(255, 255, 255), QColor(40, 0, 60));
    QImage targetOfFirst = marble(256, 185, 21u, stone);
    title(targetOfFirst, QStringLiteral("Chromaplex"), 33, QColor(10, 30, 90), QColor(255, 255, 255));
    const QImage startOfSecond = rippledGradient(257, 185);
    const QImage targetOfSecond = plasma(257, 185, 1234u, fire, 100.0, 2.2);

    bool ok = save(startOfFirst, dir + "/plasma_title.jpg", "JPG");
    ok &= save(targetOfFirst, dir + "/marble_title.jpg", "JPG");
    ok &= save(startOfSecond, dir + "/rippled_gradient.bmp", "BMP");
    ok &= save(targetOfSecond, dir + "/fire_plasma.jpg", "JPG");
    return ok ? 0 : 1;
}
