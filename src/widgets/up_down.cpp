/*
 * Two auto-repeating arrow buttons step a position that the widget holds. Every click goes through
 * step, which moves the position by one inside [minimum, maximum] and only then emits clicked.
 * resizeEvent splits the widget into two halves between the buttons.
 */
#include "widgets/up_down.h"

#include <QToolButton>

namespace cpx {

UpDown::UpDown(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_next(new QToolButton(this)), m_previous(new QToolButton(this))
{
    bool vertical = orientation == Qt::Vertical;
    m_next->setObjectName("next");
    m_previous->setObjectName("previous");
    m_next->setArrowType(vertical ? Qt::UpArrow : Qt::RightArrow);
    m_previous->setArrowType(vertical ? Qt::DownArrow : Qt::LeftArrow);
    // Held down, a button repeats its click every 100 ms after a 400 ms delay. Without focus,
    // pressing it leaves the keyboard focus where it was.
    for (QToolButton* button : {m_next, m_previous}) {
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(400);
        button->setAutoRepeatInterval(100);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_next, &QToolButton::clicked, this, [this] { step(Button::Next); });
    connect(m_previous, &QToolButton::clicked, this, [this] { step(Button::Previous); });
}

void UpDown::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // Narrowing the range pulls the position into it. For example, position 120 with range 0 to
    // 100 becomes 100, and no signal is sent.
    m_position = std::clamp(m_position, minimum, maximum);
}

void UpDown::step(Button button)
{
    int target = m_position + (button == Button::Next ? 1 : -1);
    // At either end the press is swallowed: the position stays and clicked is not emitted.
    if (target < m_minimum || target > m_maximum)
        return;
    m_position = target;
    emit clicked(button);
}

void UpDown::resizeEvent(QResizeEvent*)
{
    if (m_orientation == Qt::Vertical) {
        // An odd size gives the extra pixel to the second half: a height of 21 gives the next
        // button 10 rows and the previous button 11.
        int half = height() / 2;
        m_next->setGeometry(0, 0, width(), half);
        m_previous->setGeometry(0, half, width(), height() - half);
    } else {
        int half = width() / 2;
        m_previous->setGeometry(0, 0, half, height());
        m_next->setGeometry(half, 0, width() - half, height());
    }
}

} // namespace cpx
