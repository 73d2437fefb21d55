#pragma once

// The background picture's commands on a design's values: what "Select Image",
// the Stretch group and the Zoom bar do to the picture and its box. The window,
// Open and sleevo-export all go through these.

#include "document/design.h"

#include <functional>

namespace sleevo {

// The Stretch group's entries: "None", "Stretch", "Max Width", "Max Height".
enum StretchMode : int { smNone = 0, smStretch = 1, smMaxWidth = 2, smMaxHeight = 3 };
constexpr int kStretchModes = 4;

// The Zoom bar's positions; at kZoomMax the box is the mode's own.
constexpr int kZoomMin = 1, kZoomMax = 10;

// Loads a background picture by its path; raises AppError as loadPicture does.
using PictureLoader = std::function<TGraphic(const QString &path)>;

// The picture element's box: while auto-size is on, a size asked for yields the
// picture's natural size, and turning it on gives the box that size at once.
void setBoxWidth(TBackground &b, int width);
void setBoxHeight(TBackground &b, int height);
void setAutoSize(TBackground &b, bool on);
void moveBox(TBackground &b, int x, int y);

// A picture smaller than half the surface both ways is centred horizontally.
void centreSmallPicture(TBackground &b, QSize surface);

// The Stretch group's command on a shown picture: the mode's box, then the zoom
// back to 10 without rescaling.
void applyStretchMode(TBackground &b, QSize surface);

// The Stretch group set from code: its command runs only when the entry changes
// to one of the modes, on a shown picture.
void selectStretchMode(TBackground &b, int mode, QSize surface);

// "Select Image" with the file already chosen: the picture at its natural size at
// the corner (centred when small), mode "None", zoom 10. A picture that cannot be
// loaded raises its error with the box at the corner, auto-size on.
void selectImage(TBackground &b, const QString &file, QSize surface, const PictureLoader &load = {});

// New's reset: no picture shown, the box at the left edge and 0 wide, mode
// "None" and zoom 10. The file and natural size stay what they were.
void clearBackground(TBackground &b);

// The Zoom bar moved to position: the box scaled from the size it has at the
// reference position, stretched, and position the new reference.
void zoomPicture(TBackground &b, int position);

} // namespace sleevo
