#pragma once

#include <QWidget>

class QToolButton;

namespace cpx {

// A pair of arrow buttons with a position in a range, like the platform's up-down control
// without a buddy: a press reaches the handler only when it changes the position, and holding
// an arrow down repeats it.
class UpDown : public QWidget {
    Q_OBJECT
public:
    enum class Button { Next, Previous };

    UpDown(Qt::Orientation orientation, QWidget* parent = nullptr);

    int position() const { return m_position; }
    void setRange(int minimum, int maximum);
    QToolButton* nextButton() const { return m_next; }
    QToolButton* previousButton() const { return m_previous; }

signals:
    void clicked(cpx::UpDown::Button button);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void step(Button button);

    Qt::Orientation m_orientation;
    QToolButton* m_next;
    QToolButton* m_previous;
    int m_position = 0;
    int m_minimum = 0;
    int m_maximum = 100;
};

} // namespace cpx
