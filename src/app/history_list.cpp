/*
 * Mirrors a History as an optional disabled note row followed by one row per entry, so entry i
 * sits at row i + m_firstEntryRow. showHistory rebuilds the rows only when the note or a line's
 * text differs, but restyles every row on each call. Clicks and activation map a row back to an
 * entry and emit entryChosen.
 */
#include "app/history_list.h"

#include "recipe/history.h"

namespace cpx {

namespace {

const char* const droppedNote = "Older steps dropped to stay within memory";

} // namespace

HistoryList::HistoryList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    auto choose = [this](QListWidgetItem* item) {
        // The note row gives -1 and is ignored, as are rows disabled because their picture was
        // dropped.
        const int entry = row(item) - m_firstEntryRow;
        if (entry >= 0 && (item->flags() & Qt::ItemIsEnabled))
            emit entryChosen(static_cast<std::size_t>(entry));
    };
    connect(this, &QListWidget::itemClicked, this, choose);
    connect(this, &QListWidget::itemActivated, this, choose);
}

void HistoryList::showHistory(const History& history)
{
    const std::vector<HistoryEntry>& entries = history.entries();
    const int firstEntryRow = history.droppedOlder() ? 1 : 0;
    // Unchanged rows are kept, so the list is not cleared and refilled on every refresh.
    bool same = firstEntryRow == m_firstEntryRow && count() == firstEntryRow + static_cast<int>(entries.size());
    for (std::size_t i = 0; same && i < entries.size(); ++i)
        same = item(firstEntryRow + static_cast<int>(i))->text().toStdString() == entries[i].line;
    if (!same) {
        clear();
        m_firstEntryRow = firstEntryRow;
        if (firstEntryRow > 0) {
            auto* note = new QListWidgetItem(droppedNote, this);
            note->setFlags(Qt::NoItemFlags);
            QFont italic = note->font();
            italic.setItalic(true);
            note->setFont(italic);
        }
        for (const HistoryEntry& entry : entries)
            new QListWidgetItem(QString::fromStdString(entry.line), this);
    }
    const QColor later = palette().color(QPalette::Disabled, QPalette::Text);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        QListWidgetItem* line = item(rowOf(i));
        const bool shown = history.canShow(i);
        // A row without flags is not selectable and fails the enabled test in the click handler
        // above.
        line->setFlags(shown ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
        line->setToolTip(shown ? QString() : QString("Its picture was dropped to stay within memory"));
        QFont font = line->font();
        font.setBold(i == history.current());
        line->setFont(font);
        // With current entry 3, rows for entries 4 onward take the disabled text colour; the rest
        // get the default brush back.
        line->setForeground(i > history.current() ? QBrush(later) : QBrush());
    }
    setCurrentRow(rowOf(history.current()));
    scrollToItem(item(rowOf(history.current())));
}

} // namespace cpx
