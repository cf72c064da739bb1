#pragma once

#include "image/color.h"

#include <QWidget>

namespace cpx {

// A 4 x 4 grid of the sixteen basic colours; a click chooses the foreground colour, which the
// grid marks with "FG".
class ColorGrid : public QWidget {
    Q_OBJECT
public:
    explicit ColorGrid(QWidget* parent = nullptr);

    static Rgb colorAt(int index);
    int selectedIndex() const { return m_selected; }
    Rgb selectedColor() const { return colorAt(m_selected); }
    void setSelectedIndex(int index);

signals:
    void changed(Rgb color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect cellRect(int index) const;

    int m_selected = 0;
};

} // namespace cpx
