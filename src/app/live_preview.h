#pragma once

#include "editor/preview.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace cpx {

class Editor;
class PictureView;

// The panel's Preview check box at work: a short while after the values or the effect
// change, the editor's preview job runs on a thread of its own and the picture view
// shows its result. A job whose values, effect or picture have changed since it started is
// abandoned: its result is dropped, and the newest request runs once it ends. One job runs at
// a time, and none is left running when the window goes.
class LivePreview : public QObject {
    Q_OBJECT
public:
    // `panelChanged` shows the panel again after a preview fixed a seed or set a message.
    LivePreview(Editor& editor, PictureView& view, std::function<void()> panelChanged, QObject* parent = nullptr);
    ~LivePreview() override;

    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }
    // The typed values changed: the preview shown so far stays until the next one is ready.
    void valuesChanged();
    // The effect changed: the picture is shown as it is until the next preview is ready.
    void sourceChanged();
    // The window shows the editor anew: a new effect, new values or a new picture (after
    // Execute, Undo, a step in the history, a tool's stroke) are previewed. While a tool is
    // drawing or a text is placed the view shows the picture.
    void editorChanged();
    // The view shows the picture until the editor is shown anew: a tool is about to draw.
    void suspend();
    // A preview is being worked out or waits to be.
    bool pending() const { return m_timer.isActive() || m_running; }

    static constexpr int debounceMilliseconds = 150;

signals:
    // A result reached the view (for tests).
    void previewShown();
    // Nothing is pending any more: the view shows the newest preview, or the picture.
    void settled();

private:
    void start();
    void finished(std::uint64_t generation, PreviewResult result);
    void setMessage(const std::string& message);
    void abandon();
    void settleIfIdle();

    Editor& m_editor;
    PictureView& m_view;
    std::function<void()> m_panelChanged;
    QTimer m_timer;
    bool m_enabled = false;
    // Counts the requests; a result is shown only if no request came after its job's.
    std::uint64_t m_generation = 0;
    bool m_running = false;
    bool m_startWhenDone = false;
    bool m_suspended = false;
    std::thread m_worker;
    // What the editor showed at the last editorChanged().
    Bitmap m_seenPicture;
    int m_seenEffect = 0;
    std::string m_seenValues;
};

} // namespace cpx
