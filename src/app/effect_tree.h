#pragma once

#include <QTreeWidget>

namespace cpx {

// The effect tree. A press with any button selects the node whose label lies under the
// pointer, or the first node when the pointer is anywhere else (indent, expand button, empty
// space, right of a label); the tree's own expanding and collapsing works as usual. The keys
// that move the highlight select as a press does, and Enter acts as a double click.
class EffectTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit EffectTree(QWidget* parent = nullptr);

    // The effect ID of a node by its position: group g, child c -> (g + 1) * 100 + c; 0 for
    // group nodes.
    static int effectIdOf(const QTreeWidgetItem* item);
    // The node whose label is at `point` (viewport coordinates), else the first node.
    QTreeWidgetItem* nodeForPress(const QPoint& point) const;
    // Highlights the effect's node, opening its group; selects nothing.
    void highlightEffect(int id);

signals:
    void nodePressed(QTreeWidgetItem* item);
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace cpx
