/*
 * Plays a transition between two 24-bit pictures. preparePictures builds the start and end frames
 * from the pictures or plain colours, at the control's size or a picture's own. blend then mixes
 * them frame by frame into m_fromBitmap, the frame on screen. With AutoReverse the way back is a
 * shuffled pixel dissolve or a second blend; both swap the two sides and force stretching, and the
 * next preparePictures swaps them back. Setters that change what is shown prepare again and
 * request a repaint. All screen work goes through the optional FadeDisplay callbacks, which may
 * run the message loop in the middle of a fade.
 */
#include "fade.h"

#include "error.h"
#include "numeric/random.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace cpx {

namespace {

bool sameSize(const Bitmap& a, const Bitmap& b) { return a.width() == b.width() && a.height() == b.height(); }

// Nearest-pixel stretch of picture over the whole of target.
void stretchNearest(Bitmap& target, const Bitmap& picture)
{
    const int width = target.width(), height = target.height();
    if (target.isEmpty() || picture.isEmpty())
        return;
    std::vector<int> sourceOffset(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        sourceOffset[static_cast<std::size_t>(x)] = 3 * static_cast<int>(static_cast<std::int64_t>(x) * picture.width() / width);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = picture.row(static_cast<int>(static_cast<std::int64_t>(y) * picture.height() / height));
        std::uint8_t* out = target.row(y);
        for (int x = 0; x < width; ++x, out += 3) {
            const std::uint8_t* p = in + sourceOffset[static_cast<std::size_t>(x)];
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
        }
    }
}

void filled(Bitmap& target, int width, int height, Rgb color)
{
    target.reset(width, height);
    target.fill(color);
}

} // namespace

void blendPixels(Bitmap& from, const Bitmap& work, const Bitmap& to, int alpha)
{
    if (alpha == 0 || from.isEmpty() || !sameSize(from, work) || !sameSize(from, to))
        return;
    const std::size_t count = from.byteCount();
    std::uint8_t* out = from.mutableBits();
    const std::uint8_t* a = work.bits();
    const std::uint8_t* b = to.bits();
    // The two weights sum to 32, so the shift divides by 32. For example, alpha 8 with work 200
    // and to 40 gives (200*24 + 40*8) >> 5 = 160.
    const unsigned keep = static_cast<unsigned>(32 - alpha), take = static_cast<unsigned>(alpha);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>((a[i] * keep + b[i] * take) >> 5);
}

std::vector<PixelPosition> buildDissolveOrder(int width, int height)
{
    std::vector<PixelPosition> order;
    if (width <= 0 || height <= 0)
        return order;
    order.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            order.push_back({row, column});
    // Reseeding from the clock makes the order differ from one run to the next.
    randomGenerator().reseedFromClock();
    const auto n = static_cast<std::int32_t>(order.size());
    // Each index is visited once and exchanged with an index drawn over the whole list, not only
    // over the part not yet visited.
    for (std::size_t j = 0; j < order.size(); ++j)
        std::swap(order[j], order[randomBelow(n)]);
    return order;
}

void checkBlendRate(int rate)
{
    if (rate < 1)
        throw Error("BlendRate must be between 0 and 256");
}

FadePlayer::FadePlayer()
{
    preparePictures();
}

void FadePlayer::changed()
{
    preparePictures();
    repaintLater();
}

void FadePlayer::setPicFrom(const Bitmap& picture)
{
    m_picFrom = picture;
    // While a way back is in progress, preparing waits for its end, which calls preparePictures
    // itself.
    if (!m_reversed)
        changed();
}

void FadePlayer::setPicTo(const Bitmap& picture)
{
    m_picTo = picture;
    if (!m_reversed)
        changed();
}

void FadePlayer::setColorFrom(Rgb color)
{
    if (color == m_colorFrom)
        return;
    m_colorFrom = color;
    changed();
}

void FadePlayer::setColorTo(Rgb color)
{
    if (color == m_colorTo)
        return;
    m_colorTo = color;
    changed();
}

void FadePlayer::setDisolvRate(int rate)
{
    // The rate is capped at the current pixel count; for example, a 10×10 control caps 125 at 100.
    // setSize does not re-cap it, which is why dissolveBack clamps it again.
    const std::int64_t pixels = static_cast<std::int64_t>(m_width) * m_height;
    m_disolvRate = rate < 1 ? 1 : rate;
    if (m_disolvRate > pixels)
        m_disolvRate = static_cast<int>(pixels);
}

void FadePlayer::setBlendRate(int rate)
{
    m_blendRate = rate < 1 ? 1 : rate;
}

void FadePlayer::setStretchToFit(bool stretch)
{
    if (stretch == m_stretchToFit)
        return;
    m_stretchToFit = stretch;
    changed();
}

void FadePlayer::setSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    changed();
}

void FadePlayer::renderStretched(Bitmap& target, const Bitmap& picture, Rgb color, int width, int height)
{
    filled(target, width, height, color);
    stretchNearest(target, picture);
}

void FadePlayer::preparePictures()
{
    // Undoes the swap made by beginWayBack and restores the user's stretch setting, so the frames
    // are always built in the user's own order.
    if (m_reversed) {
        std::swap(m_colorFrom, m_colorTo);
        std::swap(m_picFrom, m_picTo);
        m_reversed = false;
        m_stretchToFit = m_savedStretchToFit;
    }

    const bool hasFrom = !m_picFrom.isEmpty(), hasTo = !m_picTo.isEmpty();
    if (!m_stretchToFit && (hasFrom || hasTo)) {
        // The control takes the size of a picture: the starting one when it has one.
        const Bitmap& sizing = hasFrom ? m_picFrom : m_picTo;
        if (sizing.width() != m_width || sizing.height() != m_height) {
            m_width = sizing.width();
            m_height = sizing.height();
            if (m_display.takeSize)
                m_display.takeSize(m_width, m_height);
        }
        if (hasFrom)
            m_fromBitmap = m_picFrom;
        else
            filled(m_fromBitmap, m_width, m_height, m_colorFrom);
        // The target picture is stretched to the starting picture's size, so that all three
        // bitmaps share the one size that blendPixels requires.
        if (hasFrom && hasTo)
            renderStretched(m_toBitmap, m_picTo, m_colorTo, m_width, m_height);
        else if (hasTo)
            m_toBitmap = m_picTo;
        else
            filled(m_toBitmap, m_width, m_height, m_colorTo);
    } else {
        renderStretched(m_fromBitmap, m_picFrom, m_colorFrom, m_width, m_height);
        renderStretched(m_toBitmap, m_picTo, m_colorTo, m_width, m_height);
    }

    // The work copy is the unchanged start frame that every blend frame mixes from.
    m_workBitmap = m_fromBitmap;
    repaintLater();
    // Raised on every prepare, including those that begin and end a way back.
    raise(m_onReset);
}

void FadePlayer::blend()
{
    // A blend started from a handler while another runs (ProcessMsgs) would tear the pictures
    // out from under the running loop.
    if (m_running)
        return;
    // Preparing first makes the frames match the current settings and undoes any swap left by a
    // way back.
    preparePictures();
    checkBlendRate(m_blendRate);
    m_running = true;
    // The guard clears m_running if a handler or callback throws, so later blends are not refused
    // forever.
    struct Stop {
        bool& running;
        ~Stop() { running = false; }
    } stop{m_running};

    raise(m_onBegin);
    // Every frame mixes from this unchanged copy, so rounding does not build up from frame to
    // frame.
    m_workBitmap = m_fromBitmap;
    blendFrames();
    if (m_autoReverse) {
        if (m_display.pause)
            m_display.pause(m_swapDelay);
        else if (m_swapDelay > 0)
            std::this_thread::sleep_for(std::chrono::seconds(m_swapDelay));
        if (m_swapOnReverse)
            dissolveBack();
        else
            blendBack();
    }
    // Cleared before m_onEnd is raised, so the end handler may start another blend.
    m_running = false;
    raise(m_onEnd);
}

void FadePlayer::blendFrames()
{
    // Frames run from 0 to the rate inclusive, so the last has weight 32 and shows the target
    // exactly. A rate of 32 gives weights 0 to 32, and frame 0 writes nothing.
    for (int i = 0; i <= m_blendRate; ++i) {
        // Handled input may have prepared the pictures anew at another size.
        if (!sameSize(m_fromBitmap, m_workBitmap) || !sameSize(m_fromBitmap, m_toBitmap))
            return;
        blendPixels(m_fromBitmap, m_workBitmap, m_toBitmap, blendWeight(i, m_blendRate));
        repaintNow();
        processMessagesIfWanted();
    }
}

void FadePlayer::beginWayBack()
{
    // The user's stretch setting is saved and stretching is forced, so both sides are built at the
    // control's size. m_reversed is set only after preparing, so this prepare does not undo the
    // swap.
    m_savedStretchToFit = m_stretchToFit;
    m_stretchToFit = true;
    std::swap(m_colorFrom, m_colorTo);
    std::swap(m_picFrom, m_picTo);
    preparePictures();
    m_reversed = true;
}

void FadePlayer::dissolveBack()
{
    beginWayBack();
    const int width = m_fromBitmap.width(), height = m_fromBitmap.height();
    const std::vector<PixelPosition> order = buildDissolveOrder(width, height);
    const std::size_t n = order.size();
    if (n > 0) {
        // The rate was held to the pixel count of the size it was set at; the control may have
        // shrunk since, and a step must still copy at least one pixel.
        const std::size_t rate = static_cast<std::size_t>(std::clamp(m_disolvRate, 1, static_cast<int>(n)));
        // For example, 100 pixels at rate 30 gives 3 pixels per step over 33 steps; the remaining
        // 1 pixel is copied after the loop.
        const std::size_t perStep = n / rate;
        const std::size_t fullSteps = n / perStep;
        std::size_t next = 0;
        auto copyPixels = [&](std::size_t count) {
            // Returns false once the pictures have been rebuilt at another size, which ends the
            // dissolve.
            if (m_fromBitmap.width() != width || m_fromBitmap.height() != height || !sameSize(m_fromBitmap, m_toBitmap))
                return false;
            std::uint8_t* to = m_fromBitmap.mutableBits();
            const std::uint8_t* from = m_toBitmap.bits();
            const std::size_t stride = static_cast<std::size_t>(m_fromBitmap.stride());
            for (std::size_t end = next + count; next < end; ++next) {
                // The same offset reads m_toBitmap, because the check above has made both bitmaps
                // the same size.
                const std::size_t offset = static_cast<std::size_t>(order[next].row) * stride + 3u * static_cast<std::size_t>(order[next].column);
                to[offset] = from[offset];
                to[offset + 1] = from[offset + 1];
                to[offset + 2] = from[offset + 2];
            }
            return true;
        };
        bool intact = true;
        for (std::size_t step = 0; step < fullSteps && intact; ++step) {
            intact = copyPixels(perStep);
            repaintNow();
            processMessagesIfWanted();
        }
        if (intact)
            copyPixels(n % perStep);
    }
    repaintNow();
    // Undoes the swap, which returns the frame on screen to the starting picture, the last one the
    // dissolve showed.
    preparePictures();
}

void FadePlayer::blendBack()
{
    beginWayBack();
    m_workBitmap = m_fromBitmap;
    blendFrames();
    preparePictures();
}

void FadePlayer::repaintNow()
{
    if (m_display.repaintNow)
        m_display.repaintNow();
}

void FadePlayer::repaintLater()
{
    if (m_display.repaintLater)
        m_display.repaintLater();
}

void FadePlayer::processMessagesIfWanted()
{
    if (m_processMsgs && m_display.processMessages)
        m_display.processMessages();
}

void FadePlayer::raise(const std::function<void()>& handler)
{
    if (handler)
        handler();
}

} // namespace cpx
