/*
 * Debounces preview requests with a single-shot timer, runs one job at a time on a worker thread
 * and posts its result back to the GUI thread with a queued call. Every request and every abandon
 * raise m_generation, and a result whose captured generation no longer matches is dropped. A
 * request made while a job runs sets m_startWhenDone, so start runs again once that job finishes.
 * settled is emitted whenever neither the timer nor a job is pending.
 */
#include "app/live_preview.h"

#include "editor/editor.h"
#include "widgets/picture_view.h"

#include <QMetaObject>

namespace cpx {

namespace {

// The panel's values as a preview reads them, to tell a change of values from a refresh.
std::string valuesShownOn(const PanelModel& panel)
{
    std::string values;
    // E.g. texts 5, 3, empty, empty with Wrap ticked give "5\n3\n\n\nW-".
    for (const PanelEdit* edit : {&panel.amtMain, &panel.amtSecond, &panel.peaks2, &panel.height2})
        values += edit->text + '\n';
    values += panel.ckbxWrap.checked ? 'W' : '-';
    values += panel.ckbxPeaks.checked ? 'P' : '-';
    return values;
}

} // namespace

LivePreview::LivePreview(Editor& editor, PictureView& view, std::function<void()> panelChanged, QObject* parent)
    : QObject(parent), m_editor(editor), m_view(view), m_panelChanged(std::move(panelChanged))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(debounceMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &LivePreview::start);
}

LivePreview::~LivePreview()
{
    // Any result still on its way is then stale; joining waits for the worker thread to end.
    ++m_generation;
    if (m_worker.joinable())
        m_worker.join();
}

void LivePreview::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Written into the model so the panel's next refresh shows the box as set.
    m_editor.panel().ckbxPreview.checked = enabled;
    if (enabled) {
        sourceChanged();
    } else {
        abandon();
        m_panelChanged();
    }
}

void LivePreview::valuesChanged()
{
    if (!m_enabled)
        return;
    // Restarting the timer delays the job until 150 ms after the last change, and the new
    // generation makes a running job's result stale.
    ++m_generation;
    m_timer.start();
}

void LivePreview::sourceChanged()
{
    if (!m_enabled)
        return;
    m_view.endPreview();
    valuesChanged();
}

void LivePreview::editorChanged()
{
    // A tool at work shows the picture as it draws; the preview comes back when it is done.
    const ToolState& tools = m_editor.tools();
    if (tools.dragging || tools.textPlaced) {
        suspend();
        return;
    }
    const Bitmap& shown = m_editor.doc().shown;
    std::string values = valuesShownOn(m_editor.panel());
    // Pixel sharing tests whether the same picture is shown, without comparing pixels; coming back
    // from a suspension always counts as a new source.
    const bool newSource = m_suspended || m_editor.curEffect() != m_seenEffect || !shown.sharesPixelsWith(m_seenPicture);
    const bool newValues = values != m_seenValues;
    m_seenPicture = shown;
    m_seenEffect = m_editor.curEffect();
    m_seenValues = std::move(values);
    m_suspended = false;
    if (newSource)
        sourceChanged();
    else if (newValues)
        valuesChanged();
}

void LivePreview::suspend()
{
    if (!m_enabled)
        return;
    abandon();
    m_suspended = true;
}

void LivePreview::abandon()
{
    ++m_generation;
    m_timer.stop();
    m_startWhenDone = false;
    m_view.endPreview();
    setMessage({});
    settleIfIdle();
}

void LivePreview::settleIfIdle()
{
    if (!pending())
        emit settled();
}

void LivePreview::start()
{
    // A second thread is never started; finished() calls start again instead.
    if (m_running) {
        m_startWhenDone = true;
        return;
    }
    PreviewPlan plan = m_editor.planPreview();
    setMessage(plan.message);
    // The plan may have fixed a seed or set a message, which the panel must show.
    m_panelChanged();
    if (!plan.job) {
        m_view.endPreview();
        emit previewShown();
        emit settled();
        return;
    }
    // m_running is false, so the last thread has posted its result; joining reaps it, since
    // assigning over a joinable std::thread would terminate.
    if (m_worker.joinable())
        m_worker.join();
    m_running = true;
    const std::uint64_t generation = m_generation;
    m_worker = std::thread([this, generation, job = std::move(*plan.job)]() mutable {
        PreviewResult result = runPreview(std::move(job));
        QMetaObject::invokeMethod(this, [this, generation, result = std::move(result)]() mutable { finished(generation, std::move(result)); },
                                  Qt::QueuedConnection);
    });
}

void LivePreview::finished(std::uint64_t generation, PreviewResult result)
{
    m_running = false;
    // A newer request waited, so the result in hand is dropped and that request is started.
    if (m_startWhenDone) {
        m_startWhenDone = false;
        start();
        return;
    }
    if (generation != m_generation || !m_enabled) {
        settleIfIdle();
        return;
    }
    setMessage(result.message);
    if (result.picture.isEmpty())
        m_view.endPreview();
    else
        m_view.showPreview(result.picture);
    m_panelChanged();
    emit previewShown();
    settleIfIdle();
}

void LivePreview::setMessage(const std::string& message)
{
    m_editor.panel().previewMessage = message;
}

} // namespace cpx
