/*
 * Fills a one-column tree from the effect catalogue, with a top-level node per group and a child
 * per effect. Nodes and effect IDs are linked by position alone: (group index + 1) * 100 + child
 * index. Presses and keys that move the current node end in nodePressed, and double clicks and
 * Enter end in doubleClicked.
 */
#include "app/effect_tree.h"

#include "catalogue/catalogue.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace cpx {

EffectTree::EffectTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIndentation(15);
    setFrameShape(QFrame::NoFrame);
    setExpandsOnDoubleClick(true);
    setFocusPolicy(Qt::StrongFocus);
    // effectIdOf reads the top-level index back, so each group's index must equal its group value;
    // group value 0 takes catalogue IDs 100 to 199, in catalogue order.
    for (const EffectGroupInfo& group : effectGroups()) {
        auto* groupItem = new QTreeWidgetItem(this, QStringList(group.label));
        for (const EffectInfo& info : effectCatalogue())
            if (info.id / 100 == static_cast<int>(group.group) + 1)
                new QTreeWidgetItem(groupItem, QStringList(info.treeLabel));
    }
    collapseAll();
}

int EffectTree::effectIdOf(const QTreeWidgetItem* item)
{
    if (!item || !item->parent())
        return 0;
    const QTreeWidget* tree = item->treeWidget();
    int group = tree->indexOfTopLevelItem(item->parent());
    int child = item->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(item));
    // E.g. the third child of the second group gives (1 + 1) * 100 + 2 = 202, kept only if the
    // catalogue has that ID.
    int id = (group + 1) * 100 + child;
    return findEffect(id) ? id : 0;
}

QTreeWidgetItem* EffectTree::nodeForPress(const QPoint& point) const
{
    QTreeWidgetItem* item = itemAt(point);
    if (item) {
        QRect cell = visualItemRect(item);
        // A 40-pixel label answers presses from the cell's left edge up to 45 pixels right of it.
        int labelWidth = fontMetrics().horizontalAdvance(item->text(0)) + 6;
        if (point.x() >= cell.left() && point.x() < cell.left() + labelWidth)
            return item;
    }
    return topLevelItem(0);
}

void EffectTree::highlightEffect(int id)
{
    // ID 305 gives group 2, child 5; an ID below 100 asks for group -1, which yields no item, so
    // nothing changes.
    QTreeWidgetItem* group = topLevelItem(id / 100 - 1);
    QTreeWidgetItem* node = group ? group->child(id % 100) : nullptr;
    if (node && node != currentItem())
        setCurrentItem(node);
}

void EffectTree::mousePressEvent(QMouseEvent* event)
{
    // Found before the base handler, which may move the current item or expand a group.
    QTreeWidgetItem* node = nodeForPress(event->position().toPoint());
    QTreeWidget::mousePressEvent(event);
    // The view marks the row under the pointer; the selected node may be another one.
    if (node != currentItem())
        setCurrentItem(node);
    emit nodePressed(node);
}

void EffectTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void EffectTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (QTreeWidgetItem* node = currentItem(); node && node->childCount() > 0)
            node->setExpanded(!node->isExpanded());
        emit doubleClicked();
        return;
    }
    QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    // Keys that leave the current item in place emit nothing.
    if (currentItem() != before)
        emit nodePressed(currentItem());
}

} // namespace cpx
