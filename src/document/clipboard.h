#pragma once

// Items on the clipboard: copied as a label file writes their keys and read back
// by its reader, with its limits; their texts as plain text for other programs;
// plain text from other programs as lines for new items; where copies go.

#include "document/design.h"
#include "document/labelfile.h"

#include <QByteArray>
#include <QPoint>
#include <QStringList>
#include <vector>

namespace sleevo {

// The program's own type on the clipboard.
extern const QString kItemsMimeType;

QByteArray encodeItems(const std::vector<TDesignItem> &items);
// Outside input: anything that is not the program's own reads as fewer items or
// none.
std::vector<TLabelFileItem> decodeItems(const QByteArray &bytes);
// The items' texts, one a line.
QString itemsText(const std::vector<TDesignItem> &items);

// The lines of a plain text that become items: each without its control
// characters (a tab stays), trimmed as Insert trims a typed text and cut at
// Insert's 255 characters; empty lines are left out. lines holds the first keep
// of them, count says how many there are.
struct TTextLines {
    QStringList lines;
    int count = 0;
};
TTextLines textLines(const QString &text, int keep);

// Paste and duplicate put each copy this far right and down of its original.
constexpr QPoint kCopyOffset(10, 10);

// Items from the clipboard as Open reads a label file's entries into free slots,
// standing where they were copied.
std::vector<TDesignItem> pastedItems(const std::vector<TLabelFileItem> &entries, int type, int ppi);

// Copies of items added after the last item, into the free slots from the lowest
// up, each kCopyOffset from where its original stands: as many as there are
// free slots. Returns how many were added.
int addCopies(TDesign &d, const std::vector<TDesignItem> &originals, int ppi);

// Lines added as text items, each as Insert puts it (see insertedItem): as many
// as there are free slots. Returns how many were added.
int addTextItems(TDesign &d, const QStringList &lines, const TFont &font, TColor color, int ppi);

// What the window says when only fit of wanted lines or items have room.
QString shortfallNotice(int fit, int wanted);

} // namespace sleevo
