#include "document/labelfile.h"

#include "document/background.h"
#include "document/itemrules.h"
#include "document/labelgeometry.h"
#include "document/labeltypes.h"
#include "document/metrics.h"
#include "document/paths.h"
#include "document/picturerules.h"
#include "document/picturesearch.h"
#include "document/profile.h"
#include "picture/apperror.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace sleevo {

namespace {

const QString kType = QStringLiteral("type");
const QString kBackground = QStringLiteral("background");
const QString kTextLine = QStringLiteral("textline");
const QString kLineMark = QStringLiteral("!LINE");
const QString kCurve = QStringLiteral("curve");
const QString kMerge = QStringLiteral("merge");
const QString kTable = QStringLiteral("table");
const QString kAngle = QStringLiteral("angle");

// The style keys in the order they are written and read.
constexpr std::pair<const char *, TFontStyle> kStyleKeys[] = {
    {"fontbold", fsBold}, {"fontitalic", fsItalic}, {"fontunderline", fsUnderline}, {"fontstrikeout", fsStrikeOut}};

QString itemSection(int index)
{
    return kTextLine + QString::number(index);
}

std::optional<int> readNumber(const TProfile &ini, const QString &section, const QString &key)
{
    return ini.readIntegerValue(section, key);
}

// A boolean is a number, true when not 0.
std::optional<bool> readFlag(const TProfile &ini, const QString &section, const QString &key)
{
    const std::optional<int> n = readNumber(ini, section, key);
    return n ? std::optional<bool>(*n != 0) : std::nullopt;
}

} // namespace

// The reader's steps on a free slot, whose font is the window's. An auto-size
// item is measured to its text, and again whenever the curve or a font value
// changes it, so it keeps the saved size only in the window's font; a curved one
// keeps its middle, around the label's centre. The saved box of a turned item is
// the one it covers; a curve replaces a turn.
TDesignItem openedItem(const TLabelFileItem &entry, int slot, QRect box, int ppi, QPointF centre)
{
    TDesignItem item;
    item.slot = slot;
    item.box = box;
    item.autoSize = entry.autoSize.value_or(true);
    item.text = entry.text;
    item.turn = entry.curve == TTextCurve::Straight ? entry.turn : TItemTurn::None;
    if (item.autoSize)
        item.box.setSize(turnedSize(itemTextSize(item.text, item.font, ppi), item.turn));
    item.box.moveTo(entry.left.value_or(item.box.x()), entry.top.value_or(item.box.y()));
    item.box.setHeight(entry.height.value_or(item.box.height()));
    item.box.setWidth(entry.width.value_or(item.box.width()));
    item.curve = entry.curve;
    if (item.autoSize && item.curve != TTextCurve::Straight)
        item.box = measuredItemBox(item.text, item.font, ppi, item.curve, centre, item.box);

    TFont font = item.font;
    font.color = entry.fontColor.value_or(font.color);
    if (!entry.fontName.isEmpty())
        font.name = entry.fontName;
    font.size = entry.fontSize.value_or(font.size);
    for (size_t i = 0; i < std::size(kStyleKeys); ++i) {
        if (entry.styles[i].value_or(font.has(kStyleKeys[i].second)))
            font.set(kStyleKeys[i].second, true);
    }
    if (font != item.font) {
        item.font = font;
        if (item.autoSize)
            item.box = measuredItemBox(item.text, item.font, ppi, item.curve, centre, item.box, item.turn);
    }
    return item;
}

TLabelFile readLabelFile(const QString &path)
{
    const TProfile ini(path);
    TLabelFile f;
    f.type = readNumber(ini, kType, QStringLiteral("type"));
    f.visible = ini.readBool(kBackground, QStringLiteral("visible"), false);
    if (f.visible) {
        f.image = ini.readString(kBackground, QStringLiteral("image"), QString());
        f.stretchMode = readNumber(ini, kBackground, QStringLiteral("stretch"));
        f.zoom = readNumber(ini, kBackground, QStringLiteral("zoom"));
        f.left = readNumber(ini, kBackground, QStringLiteral("left"));
        f.top = readNumber(ini, kBackground, QStringLiteral("top"));
        f.width = readNumber(ini, kBackground, QStringLiteral("width"));
        f.height = readNumber(ini, kBackground, QStringLiteral("height"));
        f.autoSize = readFlag(ini, kBackground, QStringLiteral("autosize"));
        f.stretch = readFlag(ini, kBackground, QStringLiteral("stretch"));
    }

    f.items = readItemSections(ini);
    f.mergeTable = ini.readString(kMerge, kTable, QString());
    return f;
}

std::vector<TLabelFileItem> readItemSections(const TProfile &ini)
{
    // Only the sections present are visited: a missing one would be skipped
    // anyway, and a far "count" then costs nothing.
    std::vector<TLabelFileItem> items;
    const int count = ini.readInteger(kTextLine, QStringLiteral("count"), 0);
    for (const int i : ini.numberedSections(kTextLine)) {
        if (i >= count || items.size() >= size_t(kItemSlotCount))
            break;
        const QString s = itemSection(i);
        TLabelFileItem item;
        item.text = ini.readString(s, QStringLiteral("text"), QString());
        if (item.text.isEmpty())
            continue;
        if (item.text == kLineMark)
            item.text = LineText();
        item.autoSize = readFlag(ini, s, QStringLiteral("autosize"));
        item.left = readNumber(ini, s, QStringLiteral("left"));
        item.top = readNumber(ini, s, QStringLiteral("top"));
        item.height = readNumber(ini, s, QStringLiteral("height"));
        item.width = readNumber(ini, s, QStringLiteral("width"));
        item.fontColor = readNumber(ini, s, QStringLiteral("fontcolor"));
        item.fontName = ini.readString(s, QStringLiteral("fontname"), QString());
        item.fontSize = readNumber(ini, s, QStringLiteral("fontsize"));
        for (size_t k = 0; k < std::size(kStyleKeys); ++k)
            item.styles[k] = readFlag(ini, s, QLatin1String(kStyleKeys[k].first));
        item.curve = textCurveOf(readNumber(ini, s, kCurve).value_or(0));
        item.turn = itemTurnOf(readNumber(ini, s, kAngle).value_or(0));
        items.push_back(std::move(item));
    }
    return items;
}

QString mergeTablePath(const QString &label, const QString &written)
{
    if (written.isEmpty() || QDir::isAbsolutePath(written))
        return written;
    return QDir::cleanPath(QFileInfo(label).absoluteDir().filePath(written));
}

QString mergeTableReference(const QString &label, const QString &table)
{
    const QString relative = QFileInfo(label).absoluteDir().relativeFilePath(table);
    return relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative) ? table : relative;
}

void writeLabelFile(const QString &path, const TDesign &design)
{
    // 1.
    TProfile ini(path);
    writeLabel(ini, design, path);

    // 6. The file is replaced whole, or not at all.
    ini.release();
}

void writeLabel(TProfile &ini, const TDesign &design, const QString &path)
{
    // 2.
    ini.writeInteger(kType, QStringLiteral("type"), design.type);

    // 3.
    const TBackground &b = design.background;
    ini.writeBool(kBackground, QStringLiteral("visible"), b.shown);
    ini.writeString(kBackground, QStringLiteral("image"), b.file);
    ini.writeBool(kBackground, QStringLiteral("stretch"), b.stretch);
    ini.writeInteger(kBackground, QStringLiteral("zoom"), b.zoom);
    ini.writeInteger(kBackground, QStringLiteral("left"), b.box.x());
    ini.writeInteger(kBackground, QStringLiteral("top"), b.box.y());
    ini.writeInteger(kBackground, QStringLiteral("width"), b.box.width());
    ini.writeInteger(kBackground, QStringLiteral("height"), b.box.height());
    ini.writeBool(kBackground, QStringLiteral("autosize"), b.autoSize);

    // 4.-5.
    writeItemSections(ini, design.items);

    // Only a label with a merge has the section, so others keep their bytes; a
    // merge ended over an older one says so.
    if (!design.mergeTable.isEmpty() || !ini.readString(kMerge, kTable, QString()).isEmpty())
        ini.writeString(kMerge, kTable,
                        design.mergeTable.isEmpty() ? QString()
                        : path.isEmpty()            ? design.mergeTable
                                                    : mergeTableReference(path, design.mergeTable));
}

void writeItemSections(TProfile &ini, const std::vector<TDesignItem> &items)
{
    // 4.
    ini.writeInteger(kTextLine, QStringLiteral("count"), int(items.size()));

    // 5. The items in list order.
    for (size_t i = 0; i < items.size(); ++i) {
        const TDesignItem &item = items[i];
        const QString s = itemSection(int(i));
        const TFont &f = item.font;
        ini.writeString(s, QStringLiteral("text"), item.text == LineText() ? kLineMark : item.text);
        ini.writeInteger(s, QStringLiteral("left"), item.box.x());
        ini.writeInteger(s, QStringLiteral("top"), item.box.y());
        ini.writeInteger(s, QStringLiteral("height"), item.box.height());
        ini.writeInteger(s, QStringLiteral("width"), item.box.width());
        ini.writeBool(s, QStringLiteral("autosize"), item.autoSize);
        ini.writeInteger(s, QStringLiteral("fontcolor"), f.color);
        ini.writeString(s, QStringLiteral("fontname"), f.name);
        ini.writeInteger(s, QStringLiteral("fontsize"), f.size);
        for (const auto &[key, style] : kStyleKeys)
            ini.writeBool(s, QLatin1String(key), f.has(style));
        // Only a curved item has the key, so other labels keep their bytes; a
        // straight item over an older curved one says so.
        if (item.curve != TTextCurve::Straight || ini.readIntegerValue(s, kCurve).value_or(0) != 0)
            ini.writeInteger(s, kCurve, int(item.curve));
        // The same for a turned item, its key last.
        const TItemTurn saved = itemTurnOf(ini.readIntegerValue(s, kAngle).value_or(0));
        if (item.turn != TItemTurn::None || saved != TItemTurn::None)
            ini.writeInteger(s, kAngle, int(item.turn));
    }
}

TOpenBasis freshOpenBasis(int ppi)
{
    // The picture element is made at its design box and hidden; New puts its left
    // edge at 0 and makes it 0 wide. Its design size is the natural size until a
    // picture is loaded. Slots start at the corner, at a new control's size.
    const int side = scaledDesignPixels(217, ppi);
    TOpenBasis basis;
    basis.background.naturalSize = QSize(side, side);
    basis.background.box = QRect(0, scaledDesignPixels(26, ppi), 0, side);
    basis.slotBoxes.fill(kFreshSlotBox);
    return basis;
}

void openPictureBox(TBackground &b, const TLabelFile &file, QSize surface)
{
    // 5. The stretch flag's number as the mode, clamped by the group.
    selectStretchMode(b, std::clamp(file.stretchMode.value_or(b.stretchMode), -1, kStretchModes - 1), surface);

    // 6. The zoom, its reference first so nothing is rescaled.
    if (file.zoom && *file.zoom >= kZoomMin && *file.zoom <= kZoomMax)
        b.zoom = b.zoomReference = *file.zoom;

    // 7. The box replaces what the steps before made.
    moveBox(b, file.left.value_or(b.box.x()), file.top.value_or(b.box.y()));
    setBoxWidth(b, file.width.value_or(b.box.width()));
    setBoxHeight(b, file.height.value_or(b.box.height()));

    // 8.-9.
    setAutoSize(b, file.autoSize.value_or(b.autoSize));
    b.stretch = file.stretch.value_or(b.stretch);
}

TOpenedLabel openLabel(const QString &path, const TLabelFile &file, int ppi, const TOpenBasis &basis,
                       const PictureLoader &load)
{
    TOpenedLabel opened;
    TDesign &d = opened.design;
    TBackground &b = d.background;
    b = basis.background;

    // 2. The type; any other number keeps "Standard".
    if (file.type && *file.type >= 0 && *file.type < kLabelTypeCount)
        d.type = *file.type;
    const QSize surface = labelGeometry(d.type, ppi).size;
    const QPointF centre = labelCentre(surface);

    // 3.
    b.shown = file.visible;
    if (b.shown) {
        // 4. The picture, as "Select Image" loads it; a label from another machine
        // may have it beside itself.
        if (!file.image.isEmpty()) {
            const QString found = fileExists(file.image) ? file.image : findMovedPicture(file.image, path);
            if (!found.isEmpty()) {
                try {
                    selectImage(b, found, surface, load);
                    opened.pictureMoved = found != file.image;
                } catch (const AppError &e) {
                    opened.messages << errorReportText(e.message());
                }
            } else {
                opened.messages << QStringLiteral("Background image \"%1\" can't load.").arg(file.image);
            }
        }

        // 5.-9.
        openPictureBox(b, file, surface);
    }

    // 10.-11. The items into slots 1, 2, 3 … in file order.
    for (const TLabelFileItem &entry : file.items) {
        const int slot = int(d.items.size());
        d.items.push_back(openedItem(entry, slot, basis.slotBoxes[size_t(slot)], ppi, centre));
    }
    d.mergeTable = mergeTablePath(path, file.mergeTable);
    return opened;
}

} // namespace sleevo
