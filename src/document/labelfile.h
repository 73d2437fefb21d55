#pragma once

// Label files: INI text read and written key by key through the profile store.

#include "document/background.h"
#include "document/design.h"

#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace sleevo {

class TProfile;

// One entry of a label file as it stands. A key that is missing or does not parse
// is empty here: reading it gives whatever the label holds at that moment.
struct TLabelFileItem {
    QString text; // never empty; a line item's is LineText
    std::optional<bool> autoSize;
    std::optional<int> left, top, height, width;
    std::optional<int> fontColor;
    QString fontName;                            // empty: the slot's own
    std::optional<int> fontSize;
    std::array<std::optional<bool>, 4> styles{}; // bold, italic, underline, strikeout
    TTextCurve curve = TTextCurve::Straight;     // "curve"; missing or unknown: straight
    TItemTurn turn = TItemTurn::None;            // "angle"; missing or unknown: straight
};

// What a label file says, in the order the reader applies it.
struct TLabelFile {
    std::optional<int> type; // as written, any number
    bool visible = false;    // false: nothing else of the background is read
    QString image;
    std::optional<int> stretchMode; // "stretch" read as the Stretch group's entry
    std::optional<int> zoom;
    std::optional<int> left, top, width, height;
    std::optional<bool> autoSize;
    std::optional<bool> stretch; // "stretch" read as the picture's flag
    // The entries with a text, in file order; only the first kItemSlotCount, and
    // only the numbered sections present up to "count".
    std::vector<TLabelFileItem> items;
    QString mergeTable; // "[merge] table", as written: relative to the label, or a full path
};

// The merge table a label file names, as a full path: a relative one is read
// from the label's folder.
QString mergeTablePath(const QString &label, const QString &written);
// How a label file at label names table: relative to the label's folder when
// the table is in it or below it, else the full path.
QString mergeTableReference(const QString &label, const QString &table);

// A file that does not exist or cannot be read reads as an empty one.
TLabelFile readLabelFile(const QString &path);

// Writes the design key by key over what the file holds: keys written replace
// their values in place, everything else stays. Raises AppError "Unable to write
// to <path>" when the system refuses.
void writeLabelFile(const QString &path, const TDesign &design);
// The same keys into a store the caller releases; a merge table is written
// relative to path when it can be, else (and without a path) as it stands.
void writeLabel(TProfile &ini, const TDesign &design, const QString &path = {});

// The items' part of a label file in a profile: "count" in section "textline"
// and a numbered section for each item, written and read with the label file's
// keys and limits (the clipboard holds items in the same form).
void writeItemSections(TProfile &ini, const std::vector<TDesignItem> &items);
std::vector<TLabelFileItem> readItemSections(const TProfile &ini);

// Where a slot stands before it was ever used: at the corner, a new control's size.
constexpr QRect kFreshSlotBox(0, 0, 100, 30);

// What the keys a label file leaves out fall back to: the label as New leaves a
// window, its background and where each free slot last stood.
struct TOpenBasis {
    TBackground background;
    std::array<QRect, kItemSlotCount> slotBoxes;
};
// A window just created at ppi, reset by New.
TOpenBasis freshOpenBasis(int ppi);

// A label as Open shows it: its design, what the window says on the way (the
// missing picture's notice, a damaged picture's error report) in order, and
// whether the picture was found beside the label rather than where it names.
struct TOpenedLabel {
    TDesign design;
    QStringList messages;
    bool pictureMoved = false;
};

// One entry of a label file put into the free slot numbered slot (0 lowest), which
// stands at box, on a label whose centre is centre: the item as Open shows it.
TDesignItem openedItem(const TLabelFileItem &entry, int slot, QRect box, int ppi, QPointF centre);

// Open's steps on a shown picture after it is loaded: the file's stretch mode,
// zoom and box over what "Select Image" made.
void openPictureBox(TBackground &b, const TLabelFile &file, QSize surface);

// The label file at path applied to basis at ppi by the steps of Open: the same
// design a window shows after opening it. The background picture is loaded here,
// by load when given (a batch shares one decoded picture among its labels).
TOpenedLabel openLabel(const QString &path, const TLabelFile &file, int ppi, const TOpenBasis &basis,
                       const PictureLoader &load = {});

} // namespace sleevo
