/*
 * Carries items to and from the clipboard in two forms. Items travel as label file sections in
 * UTF-8: encodeItems writes them, decodeItems reads them back, pastedItems makes them design items
 * and addCopies gives those real slots. Foreign text goes through textLines, which cleans and
 * counts lines, and then addTextItems. Both adding functions stop when the free slots run out and
 * return how many fitted.
 */
#include "document/clipboard.h"

#include "document/itemedits.h"
#include "document/itemrules.h"
#include "document/profile.h"

namespace sleevo {

const QString kItemsMimeType = QStringLiteral("application/x-sleevo-items");

namespace {

// Insert's limit on a typed text.
constexpr qsizetype kMaxLineLength = 255;

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

bool isDropped(QChar c)
{
    return c.category() == QChar::Other_Control && c != u'\t';
}

// One line cleaned: nothing but blanks and control characters gives an empty text.
QString cleanLine(QStringView line)
{
    QString text;
    for (const QChar c : line) {
        // Leading blanks are skipped before they can use up any of the 255 characters.
        if (isDropped(c) || (text.isEmpty() && c.unicode() <= 32))
            continue;
        // Tested before appending, so a text of exactly 255 characters stays whole; a pair split
        // at the limit leaves 254.
        if (text.size() == kMaxLineLength) {
            // A pair of surrogates is not cut in two.
            if (text.back().isHighSurrogate())
                text.chop(1);
            break;
        }
        text += c;
    }
    return trimText(text);
}

} // namespace

QByteArray encodeItems(const std::vector<TDesignItem> &items)
{
    TProfile ini{TProfile::InMemory{}};
    writeItemSections(ini, items);
    return ini.text().toUtf8();
}

std::vector<TLabelFileItem> decodeItems(const QByteArray &bytes)
{
    return readItemSections(TProfile(TProfile::InMemory{}, bytes));
}

QString itemsText(const std::vector<TDesignItem> &items)
{
    QStringList texts;
    for (const TDesignItem &item : items)
        texts << item.text;
    return texts.join(u'\n');
}

TTextLines textLines(const QString &text, int keep)
{
    TTextLines result;
    const QStringView all(text);
    qsizetype start = 0;
    // The end position counts as a line start, so a last line without a break is handled like the
    // others. "a\r\nb" splits into "a", an empty line and "b", and the empty one is left out.
    while (start <= all.size()) {
        qsizetype end = start;
        while (end < all.size() && !isLineBreak(all[end].unicode()))
            ++end;
        const QStringView line = all.sliced(start, end - start);
        start = end + 1;
        if (result.lines.size() < keep) {
            const QString cleaned = cleanLine(line);
            if (!cleaned.isEmpty()) {
                result.lines << cleaned;
                ++result.count;
            }
            continue;
        }
        // Past the lines kept, a line counts when anything of it would stay.
        for (const QChar c : line) {
            // Same test as cleanLine applies, without building the text: with keep 1, "a\nb" gives
            // one line and count 2.
            if (c.unicode() > 32 && !isDropped(c)) {
                ++result.count;
                break;
            }
        }
    }
    return result;
}

std::vector<TDesignItem> pastedItems(const std::vector<TLabelFileItem> &entries, int type, int ppi)
{
    const TItemFrame frame = itemFrame(type, ppi);
    std::vector<TDesignItem> items;
    items.reserve(entries.size());
    // Slot 0 is a placeholder shared by all of them; addCopies assigns the real slots.
    for (const TLabelFileItem &entry : entries)
        items.push_back(openedItem(entry, 0, kFreshSlotBox, ppi, frame.centre));
    return items;
}

int addCopies(TDesign &d, const std::vector<TDesignItem> &originals, int ppi)
{
    const std::vector<int> free = freeSlots(d);
    const TItemFrame frame = itemFrame(d.type, ppi);
    // With slots 3 and 7 free and three originals, the first two are copied and the third is left
    // out.
    const size_t n = std::min(free.size(), originals.size());
    for (size_t i = 0; i < n; ++i) {
        TDesignItem copy = originals[i];
        copy.slot = free[i];
        moveItem(copy, copy.box.topLeft() + kCopyOffset, frame);
        d.items.push_back(std::move(copy));
    }
    return int(n);
}

int addTextItems(TDesign &d, const QStringList &lines, const TFont &font, TColor color, int ppi)
{
    const std::vector<int> free = freeSlots(d);
    const size_t n = std::min(free.size(), size_t(lines.size()));
    // The slots were listed before the loop, while insertedItem gets the design with the earlier
    // lines already in it.
    for (size_t i = 0; i < n; ++i)
        d.items.push_back(insertedItem(d, free[i], lines[qsizetype(i)], false, font, color, ppi));
    return int(n);
}

QString shortfallNotice(int fit, int wanted)
{
    return QStringLiteral("Only %1 of %2 lines fit on the label.").arg(fit).arg(wanted);
}

} // namespace sleevo
