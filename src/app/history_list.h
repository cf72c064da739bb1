#pragma once

#include <QListWidget>

#include <cstddef>

namespace cpx {

class History;

// The History panel's list: a line per entry, the current one highlighted, those after it
// (reached with Step Forward) greyed, and those whose picture was dropped to stay within the
// memory budget disabled under a line that says so.
class HistoryList : public QListWidget {
    Q_OBJECT
public:
    explicit HistoryList(QWidget* parent = nullptr);

    // Shows the history as it now stands; the list is built again only when its lines changed.
    void showHistory(const History& history);
    // The row of an entry.
    int rowOf(std::size_t entry) const { return static_cast<int>(entry) + m_firstEntryRow; }

signals:
    // A line was clicked or chosen with the keyboard: the picture after that entry is wanted.
    void entryChosen(std::size_t entry);

private:
    int m_firstEntryRow = 0;
};

} // namespace cpx
