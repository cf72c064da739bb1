#pragma once

#include <QWidget>

namespace cpx {

// The thin frame around the centre copy of the tiled view: the picture itself, among copies
// that look the same. A widget of its own over the picture view, so it never reaches the
// picture's pixels nor the view's, and the mouse goes through it.
class LiveCopyMark : public QWidget {
    Q_OBJECT
public:
    explicit LiveCopyMark(QWidget* parent = nullptr);

    // Frames the area with a line just outside it.
    void frame(const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace cpx
