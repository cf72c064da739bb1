#pragma once

namespace cpx {

// A picture's width and height.
struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A pixel position; the origin is the top-left pixel, y grows downwards.
struct Point {
    int x = 0;
    int y = 0;

    friend constexpr bool operator==(const Point&, const Point&) = default;
};

// A rectangle by its edges: it covers left <= x < right and top <= y < bottom. The edges are
// kept as given, so a rectangle may be reversed (left > right or top > bottom): block copies
// read a reversed rectangle backwards, which is how mirrored copies are asked for.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr bool isEmpty() const { return left >= right || top >= bottom; }
    // The same area with left <= right and top <= bottom.
    constexpr Rect normalized() const
    {
        return {left < right ? left : right, top < bottom ? top : bottom, left < right ? right : left,
            top < bottom ? bottom : top};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace cpx
