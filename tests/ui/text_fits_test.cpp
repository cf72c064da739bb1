/*
 * Checks that no widget text in the main window or its dialogs is cut off. `clippedTexts` walks
 * every visible widget of one top-level window and, for each kind of widget it knows, asks the
 * style for the rectangle left for text. It then measures the text in that widget's font and
 * records an entry for each text that does not fit or each widget lying outside its parent. One
 * test gathers entries from the main window under every effect in the catalogue, and the other
 * from each dialog owned by the window. Each fails with all entries joined, one per line.
 */
#include "about/about_window.h"
#include "app/application.h"
#include "app/main_window.h"
#include "catalogue/catalogue.h"
#include "ui_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

using namespace cpx;

namespace {

// The texts of a window that its widgets cut off: wider or taller than the room the widget
// gives them, or a widget that sticks out of its parent. Each entry names the widget.
QStringList clippedTexts(QWidget* window)
{
    QStringList clipped;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Widgets that are hidden, or that belong to another top-level window such as a child
        // dialog, are skipped here; the dialogs are checked on their own.
        if (!widget->isVisibleTo(window) || widget->window() != window)
            continue;
        const QFontMetrics metrics(widget->font());
        QString text;
        bool fits = true;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
            // Empty labels, which include picture-only labels, and rich text, which one line of
            // metrics cannot measure, are skipped.
            if (text.isEmpty() || (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)))
                continue;
            // `contentsRect` already excludes the frame and the contents margins, and the label's
            // own margin is then taken off every side.
            const QRect room = label->contentsRect().marginsRemoved(QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
            if (label->wordWrap())
                fits = label->heightForWidth(label->width()) <= label->height();
            else
                fits = metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height();
        } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
            // The text's room is what the indicator and its spacing leave.
            auto* button = static_cast<QAbstractButton*>(widget);
            text = button->text();
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            const bool check = qobject_cast<QCheckBox*>(widget);
            // The contents sub-element is the area to the right of the indicator, where the
            // caption is drawn.
            const QRect room = button->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button);
            fits = metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height();
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            text = button->text();
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            // Push buttons are checked on width only.
            fits = metrics.horizontalAdvance(text) <= room.width();
        } else if (auto* button = qobject_cast<QToolButton*>(widget)) {
            text = button->text();
            // Tool buttons with no caption, or showing only their icon, have no text to measure.
            if (text.isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            // Tool buttons are measured against their whole width less two pixels, not against a
            // style rectangle.
            fits = metrics.horizontalAdvance(text) <= button->width() - 2;
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // A combo box's own line edit is skipped.
            if (qobject_cast<QComboBox*>(edit->parentWidget()))
                continue;
            // A box shows its text, and room for four digits at least.
            text = edit->displayText().isEmpty() || edit->text().size() < 4 ? QString("0000") : edit->displayText();
            QStyleOptionFrame option;
            option.initFrom(edit);
            // Gives the option the frame width the edit draws, so the style takes off the same
            // frame when it works out the text area.
            option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
            const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
            // The edit keeps two pixels each side for its cursor.
            fits = metrics.horizontalAdvance(text) <= room.width() - 4 && metrics.height() <= room.height();
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            text = group->title();
            // A group title must fit with 12 pixels to spare inside the group's width.
            fits = metrics.horizontalAdvance(text) + 12 <= group->width();
        } else {
            continue;
        }
        // A text that does not fit is reported; only a widget that passes gets the check for
        // sticking out, so each widget gives at most one entry.
        if (!fits)
            clipped << QString("%1 \"%2\"").arg(widget->objectName(), text);
        else if (!widget->isWindow() && !widget->parentWidget()->rect().contains(widget->geometry()))
            clipped << QString("%1 \"%2\" sticks out of %3").arg(widget->objectName(), text, widget->parentWidget()->objectName());
    }
    return clipped;
}

} // namespace

// Every text of the window and its dialogs, in the font the editor runs with, fits the widget
// that shows it.
class TextFitsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;

private slots:
    // Sets up the application once, before any window is made.
    void initTestCase() { setUpApplication(); }
    void init()
    {
        window = std::make_unique<MainWindow>();
        window->show();
        // The window must be shown and exposed so that layouts have given the widgets their final
        // sizes before they are measured.
        QVERIFY(test::waitExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    void mainWindowWithEveryEffectsPanel()
    {
        QStringList clipped = clippedTexts(window.get());
        QStringList seen = clipped;
        for (const EffectInfo& effect : effectCatalogue()) {
            // Selecting an effect and refreshing swaps in that effect's panel, which is then
            // measured.
            window->editor().selectFromTree(effect.id, effect.treeLabel);
            window->refresh();
            for (const QString& text : clippedTexts(window.get()))
                if (!seen.contains(text)) {
                    seen << text;
                    clipped << QString(effect.treeLabel) + ": " + text;
                }
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("\n")));
    }

    void dialogs()
    {
        // Only dialogs owned directly by the main window are checked, and at least seven must be
        // present.
        const QList<QDialog*> dialogs = window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
        QVERIFY(dialogs.size() >= 7);
        QStringList clipped;
        for (QDialog* dialog : dialogs) {
            // The About window's credits show once its fades have run; without pauses they run
            // at once.
            auto* about = qobject_cast<AboutWindow*>(dialog);
            if (about) {
                about->setPause([](int) {});
                about->setFrameInterval(0);
            }
            test::showDialog(dialog);
            // Each dialog is measured once shown and exposed, then hidden before the next one.
            QVERIFY(test::waitExposed(dialog));
            if (about)
                QVERIFY(test::waitFor([about] { return about->findChild<QWidget*>("Panel1")->isVisible(); }));
            for (const QString& text : clippedTexts(dialog))
                clipped << dialog->windowTitle() + ": " + text;
            dialog->hide();
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("\n")));
    }
};

QTEST_MAIN(TextFitsTest)
#include "text_fits_test.moc"
