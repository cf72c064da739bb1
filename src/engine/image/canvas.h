#pragma once

#include "bitmap.h"
#include "color.h"
#include "geometry.h"
#include "raster_mode.h"

#include <initializer_list>
#include <optional>
#include <span>

namespace cpx {

enum class PenStyle : std::uint8_t {
    Solid,
    // 18 pixels on, 6 off, restarting with every call. Only one-pixel pens dash; wider pens
    // draw solid, as the platform's plain pens do.
    Dash,
    // Draws no outline; rectangles and ellipses then fill one pixel less on the right and bottom.
    Clear,
};

enum class BrushStyle : std::uint8_t { Solid, Clear };

enum class CopyMode : std::uint8_t {
    SourceCopy,
    // Inverts every channel of the destination rectangle; the source is not read.
    DestinationInvert,
};

// Deterministic 2-D drawing on a 24-bit bitmap with the rules the editor's tools, effects and
// gradient rely on. Everything is clipped to the bitmap, and clipping happens before any loop,
// so coordinates far outside (millions of pixels) cost no more than coordinates inside.
//
// The canvas keeps its pen, brush and current position between calls, like the platform's
// canvas of a shown picture does between mouse events. It does not keep pointers into the
// bitmap: the bitmap may be resized or reassigned between calls.
//
// Exactly once: every line, polyline and outline call changes each pixel it covers exactly
// once, whatever the pen width and however its parts overlap, so an XOR figure drawn twice
// restores the picture. Separate lineTo calls are separate figures: with a wide pen their
// round ends overlap at the joints, which a single polyline call does not.
class Canvas {
public:
    explicit Canvas(Bitmap& target) : m_target(&target) {}

    Bitmap& bitmap() const { return *m_target; }
    // The pen, brush and position stay; only the bitmap drawn on changes.
    void retarget(Bitmap& target) { m_target = &target; }

    // Pen: the outline of lines and shapes. The raster mode is the canvas's, and it also
    // combines the brush with the inside of rectangles, ellipses and pies.
    Rgb penColor() const { return m_penColor; }
    void setPenColor(Rgb color) { m_penColor = color & 0xFFFFFF; }
    int penWidth() const { return m_penWidth; }
    // Widths 0 and 1 both give the one-pixel pen; a negative width is ignored.
    void setPenWidth(int width);
    PenStyle penStyle() const { return m_penStyle; }
    void setPenStyle(PenStyle style) { m_penStyle = style; }
    RasterMode rasterMode() const { return m_rasterMode; }
    void setRasterMode(RasterMode mode) { m_rasterMode = mode; }

    // Brush: the inside of shapes, fillRect and floodFill.
    Rgb brushColor() const { return m_brushColor; }
    // Choosing a brush colour makes the brush solid, as on the platform.
    void setBrushColor(Rgb color);
    BrushStyle brushStyle() const { return m_brushStyle; }
    void setBrushStyle(BrushStyle style) { m_brushStyle = style; }

    // Lines. A one-pixel line leaves out its last point, so consecutive lineTo calls meet
    // without painting the joint twice. It is the integer line nearest to the exact one, ties
    // going to the smaller coordinate, so A-B and B-A cover the same pixels between the ends.
    // Wider pens are round-capped: the pixels whose centres lie closer than width / 2 to the
    // segment between the two end pixels (through their centres for odd widths, through their
    // top-left corners for even ones, so a horizontal or vertical line is exactly `width`
    // pixels thick). A line from a point to itself draws nothing.
    Point penPosition() const { return m_position; }
    void moveTo(int x, int y) { m_position = {x, y}; }
    void lineTo(int x, int y);
    // Lines through all points as one figure: the joints and every crossing are changed once
    // (a one-pixel pen leaves out the last point only). Does not use or move the current
    // position.
    void polyline(std::span<const Point> points);
    void polyline(std::initializer_list<Point> points) { polyline(std::span<const Point>(points.begin(), points.size())); }

    // Shapes in the box of two corners given in any order: columns from the smaller to the
    // larger x and rows from the smaller to the larger y, the larger ones left out. The
    // outline lies inside the box (a pen of width w covers the outer w pixels), the inside
    // takes the brush. With a clear pen there is no outline and the filled shape is one pixel
    // smaller on the right and bottom: a rectangle from x - h to x + h paints 2h - 1 columns.
    void rectangle(int x1, int y1, int x2, int y2);
    void rectangle(const Rect& box) { rectangle(box.left, box.top, box.right, box.bottom); }
    // The ellipse takes the pixels whose centres lie inside the ellipse inscribed in the box
    // (an exact integer test, symmetric about both centre lines); its outline is the ring
    // between that ellipse and the one of the box shrunk by the pen width. Dashed pens draw
    // ellipses solid.
    void ellipse(int x1, int y1, int x2, int y2);
    void ellipse(const Rect& box) { ellipse(box.left, box.top, box.right, box.bottom); }
    // The slice of the ellipse in `box` between the rays from the box's centre through
    // `first` and through `second`, swept counter-clockwise on screen from the first ray to
    // the second; both rays belong to the slice, and equal rays give the whole ellipse. A pie
    // is filled with the brush and has no outline whatever the pen, so the ellipse is the
    // clear-pen one (one pixel smaller on the right and bottom).
    void pie(const Rect& box, Point first, Point second);

    // Paints left <= x < right, top <= y < bottom with the brush in plain copy, whatever the
    // raster mode; a reversed rectangle paints nothing. A clear brush paints nothing.
    void fillRect(const Rect& rect);

    // Nothing outside the bitmap.
    std::optional<Rgb> pixel(int x, int y) const;
    // Plain copy; ignored outside the bitmap.
    void setPixel(int x, int y, Rgb color);

    // Paints the area of pixels of exactly colour `surface` that is connected to (x, y)
    // through horizontal and vertical neighbours with the brush colour (plain copy). Does
    // nothing when (x, y) is outside, not of that colour, or the brush is clear. Pixels that
    // touch only at a corner do not connect. Works by spans with an explicit work list, so
    // its depth never grows with the picture.
    void floodFill(int x, int y, Rgb surface);

    // Block copy from `sourceRect` of `source` to `dest` on this bitmap, stretched by the
    // nearest pixel (whole rows and columns repeated or dropped, colours never blended). A
    // reversed rectangle is read backwards, so a reversed destination with a plain source is
    // a mirrored copy and two reversed rectangles copy 1 : 1. Enlarging gives every target
    // pixel the source pixel under its centre; shrinking keeps the first and last rows and
    // columns and spreads the kept ones evenly; ties go towards the middle, so stretching a
    // mirrored picture gives the mirror of the stretched one. Target pixels whose source pixel
    // lies outside `source` are left as they are. `source` may be this canvas's own bitmap.
    void copyRect(const Rect& dest, const Bitmap& source, const Rect& sourceRect, CopyMode mode = CopyMode::SourceCopy);
    // The whole of `source`, unscaled, with its top-left pixel at (x, y).
    void draw(int x, int y, const Bitmap& source);
    // The whole of `source` stretched over `dest`.
    void stretchDraw(const Rect& dest, const Bitmap& source);
    // Like draw, leaving out every pixel of exactly colour `transparent`.
    void drawTransparent(int x, int y, const Bitmap& source, Rgb transparent);

    // A dotted one-pixel frame along the inside of `rect` that inverts every second pixel
    // (counted from the top-left corner); drawing it again removes it. Reversed: nothing.
    void drawFocusRect(const Rect& rect);

    // `width` one-pixel rings from the outside of `rect` inwards. A ring with the inclusive
    // corners (L, T, R, B) = (left, top, right - 1, bottom - 1) gives column L from row T to
    // B - 1 and row T from column L to R - 1 the upper colour, column R from row T to B and
    // row B from column L to R the lower colour. The rings are drawn like a one-pixel pen:
    // in the canvas's raster mode, and not at all with a clear pen. Returns the rectangle
    // inside the rings.
    Rect frame3D(const Rect& rect, Rgb upper, Rgb lower, int width = 1);

private:
    void drawLine(Point from, Point to);

    Bitmap* m_target;
    Rgb m_penColor = colors::black;
    int m_penWidth = 1;
    PenStyle m_penStyle = PenStyle::Solid;
    RasterMode m_rasterMode = RasterMode::CopyPen;
    Rgb m_brushColor = colors::white;
    BrushStyle m_brushStyle = BrushStyle::Solid;
    Point m_position;
};

} // namespace cpx
