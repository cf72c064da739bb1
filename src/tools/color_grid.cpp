/*
 * A 4 x 4 widget of sixteen fixed colours. A left click selects a cell through setSelectedIndex,
 * which repaints and emits changed with the new colour; paintEvent draws every cell and marks the
 * selected one.
 */
#include "tools/color_grid.h"

#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace cpx {

namespace {

// Row by row: black, maroon, green, olive; navy, purple, teal, silver; gray, red, lime, yellow;
// blue, fuchsia, aqua, white.
constexpr std::array<Rgb, 16> basicColors = {
    makeRgb(0, 0, 0),       makeRgb(128, 0, 0),   makeRgb(0, 128, 0),   makeRgb(128, 128, 0),
    makeRgb(0, 0, 128),     makeRgb(128, 0, 128), makeRgb(0, 128, 128), makeRgb(192, 192, 192),
    makeRgb(128, 128, 128), makeRgb(255, 0, 0),   makeRgb(0, 255, 0),   makeRgb(255, 255, 0),
    makeRgb(0, 0, 255),     makeRgb(255, 0, 255), makeRgb(0, 255, 255), makeRgb(255, 255, 255),
};

QColor qColorOf(Rgb color) { return QColor(redOf(color), greenOf(color), blueOf(color)); }

} // namespace

ColorGrid::ColorGrid(QWidget* parent) : QWidget(parent) {}

Rgb ColorGrid::colorAt(int index)
{
    // index & 15 keeps any index inside the table, so 17 reads entry 1.
    return basicColors[static_cast<std::size_t>(index & 15)];
}

void ColorGrid::setSelectedIndex(int index)
{
    // Out-of-range and repeated choices do nothing, so changed is emitted only on a real change.
    if (index < 0 || index >= 16 || index == m_selected)
        return;
    m_selected = index;
    update();
    emit changed(selectedColor());
}

QRect ColorGrid::cellRect(int index) const
{
    const int column = index % 4, row = index / 4;
    // Edges at column * width / 4 tile the widget without gaps; a width of 10 gives edges 0, 2, 5,
    // 7 and 10.
    const int left = column * width() / 4, top = row * height() / 4;
    return QRect(left, top, (column + 1) * width() / 4 - left, (row + 1) * height() / 4 - top);
}

void ColorGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int i = 0; i < 16; ++i) {
        QRect cell = cellRect(i);
        painter.fillRect(cell, qColorOf(colorAt(i)));
        painter.setPen(Qt::darkGray);
        // Shrunk by one so that the outline stays within the cell.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    // The mark takes the colour that stands out on the chosen cell.
    QRect chosen = cellRect(m_selected);
    Rgb color = selectedColor();
    // A cell is light when its channels sum above 384: silver, at 576, gets a black mark, and
    // gray, at exactly 384, a white one.
    const bool light = redOf(color) + greenOf(color) + blueOf(color) > 3 * 128;
    painter.setPen(light ? Qt::black : Qt::white);
    painter.drawRect(chosen.adjusted(1, 1, -2, -2));
    painter.drawText(chosen, Qt::AlignCenter, "FG");
}

void ColorGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < 16; ++i)
        if (cellRect(i).contains(event->position().toPoint())) {
            setSelectedIndex(i);
            return;
        }
}

} // namespace cpx
