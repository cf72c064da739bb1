/*
 * Carries out the Edit > Paste commands: each one reads the clipboard picture through the host,
 * changes the document, then gives recordAction a builder for the history entry. Replace Image and
 * Transparent act at once. As Selection runs on the editor's FloatingPaste state:
 * startFloatingPaste sets floating, grabFloatingPaste sets dragging, moveFloatingPaste stores the
 * offset, and floatingPasteMouseMove commits the picture only once both flags are set.
 * cancelFloatingPaste clears that state and leaves the document alone.
 */
#include "editor/paste_commands.h"

#include "editor/editor.h"
#include "image/canvas.h"
#include "recipe/history.h"

namespace cpx::commands {

namespace {

// Returns nothing both when the host reports no picture and when the picture it hands back is
// empty, so each command needs only one check.
std::optional<Bitmap> clipboardPicture(Host& host)
{
    if (!host.clipboardHasPicture())
        return std::nullopt;
    std::optional<Bitmap> picture = host.clipboardPicture();
    if (!picture || picture->isEmpty())
        return std::nullopt;
    return picture;
}

// A rectangle over the whole picture from its top-left corner at 0,0. It serves as the stretch
// target and as the frame of the focus rectangle.
Rect frameOf(const Bitmap& picture)
{
    return {0, 0, picture.width(), picture.height()};
}

} // namespace

void replaceImage(Editor& editor)
{
    std::optional<Bitmap> picture = clipboardPicture(editor.host());
    if (!picture)
        return;
    Document& doc = editor.doc();
    doc.snapshot();
    doc.show(*picture);
    doc.fitPanelToShown();
    // The working copy is made from the shown picture, then the original from the working copy, so
    // all three end up holding the pasted picture.
    copyTo24Bit(doc.work, doc.shown);
    copyTo24Bit(doc.orig, doc.work);
    doc.labelSizeOf(doc.work);
    // The history label carries the working picture's size from sizeText, and the step is written
    // through recipe::pasteStep.
    recordAction(editor, [&](History& history) { return pasteAction(history, "Paste: Replace Image " + sizeText(doc.work), doc.work, recipe::pasteStep); });
}

void transparentPaste(Editor& editor)
{
    std::optional<Bitmap> pasted = clipboardPicture(editor.host());
    if (!pasted)
        return;
    // Keeps the clipboard picture as it came, because pasted may be swapped for a stretched copy
    // below and the history entry records the unstretched one.
    const std::optional<Bitmap> clipboard = pasted;
    PasteState& paste = editor.paste();
    // The bottom-left pixel is offered to the dialog as the corner colour. clipboardPicture has
    // already ruled out an empty picture, so height() - 1 is a real row.
    paste.cornerColor = pasted->pixel(0, pasted->height() - 1);
    // The dialog gets paste.transparent by reference and may change it. Cancelling it returns
    // before the snapshot, so nothing is touched.
    if (!editor.host().askTransparentPaste(paste.transparent, paste.cornerColor, editor.penColor()))
        return;

    Document& doc = editor.doc();
    doc.snapshot();
    const Size pictureSize = doc.shownSize;
    // Stretches only when the option is ticked and the sizes differ. For example, a 100×50
    // clipboard picture over a 200×100 picture is first drawn to the working picture's 200×100.
    if (paste.transparent.resize && (pasted->width() != pictureSize.width || pasted->height() != pictureSize.height)) {
        Bitmap stretched(doc.work.width(), doc.work.height());
        Canvas(stretched).stretchDraw(frameOf(stretched), *pasted);
        *pasted = stretched;
    }
    // The colour left out is chosen from the dialog's setting, the corner colour and the pen
    // colour. The same value goes into the history entry.
    const Rgb transparent = paste.transparent.transparentColor(paste.cornerColor, editor.penColor());
    // Drawn at the top-left corner of the working picture, then shown.
    Canvas(doc.work).drawTransparent(0, 0, *pasted, transparent);
    doc.showWork();
    recordAction(editor, [&](History& history) { return transparentPasteAction(history, *clipboard, paste.transparent, transparent); });
}

void startFloatingPaste(Editor& editor)
{
    std::optional<Bitmap> picture = clipboardPicture(editor.host());
    if (!picture)
        return;
    FloatingPaste& floating = editor.paste().floating;
    floating.picture = *picture;
    // The frame is drawn into the floating copy itself. floatingPasteMouseMove draws the same
    // frame again before it pastes.
    Canvas(floating.picture).drawFocusRect(frameOf(floating.picture));
    floating.offset = {0, 0};
    floating.floating = true;
    // A new paste waits for its own grab, even when the one it replaces had been grabbed.
    floating.dragging = false;
}

void grabFloatingPaste(Editor& editor)
{
    FloatingPaste& floating = editor.paste().floating;
    // A press counts only while a paste floats; with nothing floating, dragging stays false.
    if (floating.floating)
        floating.dragging = true;
}

void moveFloatingPaste(Editor& editor, Point offset)
{
    // Stored whether or not a paste floats; only the commit reads it.
    editor.paste().floating.offset = offset;
}

bool floatingPasteMouseMove(Editor& editor)
{
    FloatingPaste& floating = editor.paste().floating;
    // Until both start and grab have happened this does nothing, so moves before a grab only place
    // the overlay.
    if (!floating.floating || !floating.dragging)
        return false;
    Document& doc = editor.doc();
    doc.snapshot();
    // floating is cleared before the draw, so each start commits at most once and any later move
    // returns false.
    floating.floating = false;
    Canvas(floating.picture).drawFocusRect(frameOf(floating.picture));
    // On the blank area after New the paste lands where drawing would.
    doc.drawOnBlankArea();
    // The wrapped path is skipped when the shown picture is empty. In that case the plain draw at
    // the offset is used.
    if (editor.tools().tiled && !doc.shown.isEmpty()) {
        // In the tiled view the paste goes round the tile's edges like a stroke.
        WrappedDrawing wrap(doc.shown);
        // The offset is moved by the wrap's shift, because the copies are laid out differently
        // from the shown picture.
        Canvas(wrap.copies()).draw(floating.offset.x + wrap.shift().x, floating.offset.y + wrap.shift().y, floating.picture);
        wrap.foldInto(doc.shown);
    } else {
        Canvas(doc.shown).draw(floating.offset.x, floating.offset.y, floating.picture);
    }
    // Runs after the draw, so the document takes the shown picture with the paste already in it.
    doc.takeShownPicture();
    recordAction(editor, [&](History& history) {
        // The offset is read here and captured by value in the step builder, so the recorded step
        // keeps the position it was pasted at.
        const Point at = floating.offset;
        HistoryAction action =
            pasteAction(history, "Paste: As Selection " + sizeText(floating.picture) + " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")",
                        floating.picture, [at](const std::string& name) { return recipe::pasteSelectionStep(name, at); });
        // With the tiled view on, the recorded action is also passed through roundTheEdges.
        return roundTheEdges(std::move(action), editor.tools().tiled);
    });
    // Both flags end false and the picture is released, the same end state that
    // cancelFloatingPaste leaves.
    floating.dragging = false;
    floating.picture.clear();
    return true;
}

void cancelFloatingPaste(Editor& editor)
{
    FloatingPaste& floating = editor.paste().floating;
    // With both flags cleared, a later grab or move does nothing until a new start.
    floating.floating = false;
    floating.dragging = false;
    floating.picture.clear();
}

std::string floatingPasteCaption(Point offset)
{
    // For example, offset (12, -4) gives "Left: 12 Top: -4".
    return "Left: " + std::to_string(offset.x) + " Top: " + std::to_string(offset.y);
}

} // namespace cpx::commands
