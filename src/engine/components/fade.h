#pragma once

#include "image/bitmap.h"
#include "image/color.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace cpx {

// The front end's side of a running fade. Every member may be left empty.
struct FadeDisplay {
    std::function<void()> repaintNow;        // show the current frame on screen before returning
    std::function<void()> repaintLater;      // schedule a repaint
    std::function<void()> processMessages;   // let pending input be handled (ProcessMsgs)
    std::function<void(int seconds)> pause;  // the wait before going back; sleeps when empty
    std::function<void(int width, int height)> takeSize; // the control takes a picture's size
};

// Weight alpha (0 ... 32) of frame i of a blend in rate steps.
inline int blendWeight(int frame, int rate)
{
    return static_cast<int>(static_cast<std::int64_t>(frame) * 32 / rate);
}

// from := (work * (32 - alpha) + to * alpha) div 32 on every byte of the rows, padding included.
// The three bitmaps have one size; alpha 0 writes nothing.
void blendPixels(Bitmap& from, const Bitmap& work, const Bitmap& to, int alpha);

struct PixelPosition {
    std::int32_t row;
    std::int32_t column;
};
// Every position in row order, then shuffled by exchanging each element with one drawn over the
// whole list from the shared generator, reseeded from the clock first.
std::vector<PixelPosition> buildDissolveOrder(int width, int height);

// Raises "BlendRate must be between 0 and 256" for a rate below 1.
void checkBlendRate(int rate);

// A picture that turns into a second one by a blend and back by a pixel dissolve or a blend.
// Pictures are 24-bit bitmaps; an empty bitmap means no picture.
class FadePlayer {
public:
    static constexpr int defaultSize = 75;

    FadePlayer();

    void setDisplay(FadeDisplay display) { m_display = std::move(display); }
    void setOnBegin(std::function<void()> handler) { m_onBegin = std::move(handler); }
    void setOnEnd(std::function<void()> handler) { m_onEnd = std::move(handler); }
    void setOnReset(std::function<void()> handler) { m_onReset = std::move(handler); }

    const Bitmap& picFrom() const { return m_picFrom; }
    void setPicFrom(const Bitmap& picture);
    const Bitmap& picTo() const { return m_picTo; }
    void setPicTo(const Bitmap& picture);
    Rgb colorFrom() const { return m_colorFrom; }
    void setColorFrom(Rgb color);
    Rgb colorTo() const { return m_colorTo; }
    void setColorTo(Rgb color);
    int disolvRate() const { return m_disolvRate; }
    void setDisolvRate(int rate);
    int blendRate() const { return m_blendRate; }
    void setBlendRate(int rate);
    bool stretchToFit() const { return m_stretchToFit; }
    void setStretchToFit(bool stretch);
    bool processMsgs() const { return m_processMsgs; }
    void setProcessMsgs(bool process) { m_processMsgs = process; }
    bool autoReverse() const { return m_autoReverse; }
    void setAutoReverse(bool reverse) { m_autoReverse = reverse; }
    bool swapOnReverse() const { return m_swapOnReverse; }
    void setSwapOnReverse(bool swap) { m_swapOnReverse = swap; }
    int swapDelay() const { return m_swapDelay; }
    void setSwapDelay(int seconds) { m_swapDelay = seconds; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The control was moved or resized: prepare again (only a real change of size counts here;
    // the front end calls preparePictures itself for a move).
    void setSize(int width, int height);

    // The picture on screen.
    const Bitmap& fromBitmap() const { return m_fromBitmap; }
    const Bitmap& toBitmap() const { return m_toBitmap; }
    bool isRunning() const { return m_running; }

    void preparePictures();
    // Blends to the target picture and, with AutoReverse, goes back; returns when all is shown.
    void blend();

private:
    void changed();
    void renderStretched(Bitmap& target, const Bitmap& picture, Rgb color, int width, int height);
    void blendFrames();
    void dissolveBack();
    void blendBack();
    void beginWayBack();
    void repaintNow();
    void repaintLater();
    void processMessagesIfWanted();
    void raise(const std::function<void()>& handler);

    FadeDisplay m_display;
    std::function<void()> m_onBegin, m_onEnd, m_onReset;

    Bitmap m_picFrom, m_picTo;
    Rgb m_colorFrom = colors::black;
    Rgb m_colorTo = colors::white;
    int m_disolvRate = 125;
    int m_blendRate = 32;
    bool m_stretchToFit = true;
    bool m_processMsgs = false;
    bool m_autoReverse = false;
    bool m_swapOnReverse = true;
    int m_swapDelay = 1;

    int m_width = defaultSize;
    int m_height = defaultSize;
    Bitmap m_fromBitmap, m_toBitmap, m_workBitmap;
    bool m_reversed = false;
    bool m_savedStretchToFit = true;
    bool m_running = false;
};

} // namespace cpx
