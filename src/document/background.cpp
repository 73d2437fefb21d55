/*
 * Turns the background commands into changes of a TBackground's box, flags and zoom. Width and
 * height requests pass through setBoxWidth and setBoxHeight, where auto-size can override them, so
 * selectImage and the stretch modes leave auto-size off. selectImage records naturalSize, which
 * the modes later work from. zoomPicture instead scales the current box relative to zoomReference,
 * so laying the box out afresh must reset both zoom fields.
 */
#include "document/background.h"

#include "document/picturerules.h"
#include "picture/graphic.h"

namespace sleevo {

namespace {

// While auto-size is on the box takes the picture's natural size, whatever size
// is asked for.
QSize acceptedSize(const TBackground &b, QSize requested)
{
    if (!b.autoSize)
        return requested;
    return b.picture.isEmpty() ? QSize(0, 0) : b.picture.size();
}

} // namespace

void setBoxWidth(TBackground &b, int width)
{
    b.box.setSize(acceptedSize(b, QSize(width, b.box.height())));
}

void setBoxHeight(TBackground &b, int height)
{
    b.box.setSize(acceptedSize(b, QSize(b.box.width(), height)));
}

void setAutoSize(TBackground &b, bool on)
{
    if (on == b.autoSize)
        return;
    b.autoSize = on;
    // Switching off leaves the box as it stands, so a size taken from the picture survives as an
    // ordinary one.
    if (on)
        b.box.setSize(b.picture.isEmpty() ? QSize(0, 0) : b.picture.size());
}

void moveBox(TBackground &b, int x, int y)
{
    b.box.moveTo(x, y);
}

void centreSmallPicture(TBackground &b, QSize surface)
{
    // A box 100 wide on a surface 400 wide goes to x = 150; y stays.
    if (isCentredPicture(b.box.width(), b.box.height(), surface.width(), surface.height()))
        moveBox(b, (surface.width() - b.box.width()) / 2, b.box.y());
}

void applyStretchMode(TBackground &b, QSize surface)
{
    const int sw = surface.width(), sh = surface.height();
    const int nw = b.naturalSize.width(), nh = b.naturalSize.height();
    switch (b.stretchMode) {
    case smNone:
        if (b.box.width() != nw)
            setBoxWidth(b, nw);
        if (b.box.height() != nh)
            setBoxHeight(b, nh);
        setAutoSize(b, false);
        b.stretch = true;
        moveBox(b, 0, 0);
        centreSmallPicture(b, surface);
        break;
    case smStretch:
        setBoxWidth(b, sw);
        setBoxHeight(b, sh + 3);
        setAutoSize(b, false);
        b.stretch = true;
        moveBox(b, 0, 0);
        break;
    case smMaxWidth:
        setBoxWidth(b, sw);
        moveBox(b, 0, b.box.y());
        setBoxHeight(b, maxWidthHeight(sw, nw, nh));
        moveBox(b, b.box.x(), 0);
        setAutoSize(b, false);
        b.stretch = true;
        break;
    case smMaxHeight:
        setBoxHeight(b, sh + 3);
        moveBox(b, b.box.x(), 0);
        setBoxWidth(b, maxHeightWidth(sh, nw, nh));
        moveBox(b, 0, b.box.y());
        setAutoSize(b, false);
        b.stretch = true;
        break;
    default:
        break;
    }
    // An unknown mode gets here too: its box is untouched, yet the zoom returns to 10.
    b.zoom = b.zoomReference = kZoomMax;
}

void selectStretchMode(TBackground &b, int mode, QSize surface)
{
    // Choosing the current mode again keeps a zoomed box as it is.
    if (mode == b.stretchMode)
        return;
    b.stretchMode = mode;
    if (mode >= 0 && b.shown)
        applyStretchMode(b, surface);
}

void selectImage(TBackground &b, const QString &file, QSize surface, const PictureLoader &load)
{
    moveBox(b, 0, 0);
    setAutoSize(b, true);
    // If loading throws, nothing below runs: picture, natural size and file keep their old values.
    b.picture = load ? load(file) : loadPicture(file);
    if (b.picture.size().width() > 0 && b.picture.size().height() > 0)
        b.box.setSize(b.picture.size());
    b.naturalSize = b.box.size();
    setAutoSize(b, false);
    b.stretch = true;
    selectStretchMode(b, smNone, surface);
    // Repeated here because selectStretchMode lays nothing out when the mode was already "None" or
    // the picture is not shown.
    b.zoom = b.zoomReference = kZoomMax;
    centreSmallPicture(b, surface);
    b.file = file;
}

void clearBackground(TBackground &b)
{
    b.picture = TGraphic();
    moveBox(b, 0, b.box.y());
    // The picture is already empty, so with auto-size on the box drops to 0 by 0; otherwise its
    // height stays.
    setBoxWidth(b, 0);
    b.shown = false;
    b.stretchMode = smNone;
    b.zoom = b.zoomReference = kZoomMax;
}

void zoomPicture(TBackground &b, int position)
{
    b.stretch = true;
    // Both sides scale from the old reference, so it may change only after them.
    setBoxWidth(b, zoomedSide(b.box.width(), position, b.zoomReference));
    setBoxHeight(b, zoomedSide(b.box.height(), position, b.zoomReference));
    b.zoom = b.zoomReference = position;
}

} // namespace sleevo
