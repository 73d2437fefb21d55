// Label files: the design written key by key, and read back through the user's
// own commands.

#include "app/sleevoform.h"
#include "document/picturesearch.h"
#include "document/profile.h"
#include "mover/mover.h"
#include "picture/graphic.h"
#include "platform/paths.h"
#include "surface/itemlabel.h"
#include "surface/itemrules.h"
#include "surface/labeltypes.h"
#include "surface/picture.h"

namespace sleevo {

namespace {

const QString kType = QStringLiteral("type");
const QString kBackground = QStringLiteral("background");
const QString kTextLine = QStringLiteral("textline");
const QString kLineMark = QStringLiteral("!LINE");

QString itemSection(int index)
{
    return kTextLine + QString::number(index);
}

} // namespace

void TSleevoForm::WriteLabelFile(const QString &path)
{
    // 1.
    TProfile ini(path);

    // 2.
    ini.writeInteger(kType, QStringLiteral("type"), TypeRadioGroup->itemIndex());

    // 3.
    ini.writeBool(kBackground, QStringLiteral("visible"), !Image->isHidden());
    ini.writeString(kBackground, QStringLiteral("image"), BackgroundFile);
    ini.writeBool(kBackground, QStringLiteral("stretch"), Image->stretch());
    ini.writeInteger(kBackground, QStringLiteral("zoom"), ZoomTrackBar->position());
    ini.writeInteger(kBackground, QStringLiteral("left"), Image->x());
    ini.writeInteger(kBackground, QStringLiteral("top"), Image->y());
    ini.writeInteger(kBackground, QStringLiteral("width"), Image->width());
    ini.writeInteger(kBackground, QStringLiteral("height"), Image->height());
    ini.writeBool(kBackground, QStringLiteral("autosize"), Image->autoSize());

    // 4.
    ini.writeInteger(kTextLine, QStringLiteral("count"), TextCheckListBox->count());

    // 5. The items in list order.
    for (int i = 0; i < TextCheckListBox->count(); ++i) {
        const TItemLabel *item = ItemOfEntry(i);
        const QString s = itemSection(i);
        const TFont &f = item->itemFont();
        ini.writeString(s, QStringLiteral("text"), item->text() == LineText() ? kLineMark : item->text());
        ini.writeInteger(s, QStringLiteral("left"), item->x());
        ini.writeInteger(s, QStringLiteral("top"), item->y());
        ini.writeInteger(s, QStringLiteral("height"), item->height());
        ini.writeInteger(s, QStringLiteral("width"), item->width());
        ini.writeBool(s, QStringLiteral("autosize"), item->autoSize());
        ini.writeInteger(s, QStringLiteral("fontcolor"), f.color);
        ini.writeString(s, QStringLiteral("fontname"), f.name);
        ini.writeInteger(s, QStringLiteral("fontsize"), f.size);
        ini.writeBool(s, QStringLiteral("fontbold"), f.has(fsBold));
        ini.writeBool(s, QStringLiteral("fontitalic"), f.has(fsItalic));
        ini.writeBool(s, QStringLiteral("fontunderline"), f.has(fsUnderline));
        ini.writeBool(s, QStringLiteral("fontstrikeout"), f.has(fsStrikeOut));
    }

    // 6. The file is replaced whole, or not at all.
    ini.release();
}

void TSleevoForm::ReadLabelFile(const QString &path)
{
    // 1.
    const TProfile ini(path);
    PictureMoved = false;

    // 2. The type, through the user's command.
    const int type = ini.readInteger(kType, QStringLiteral("type"), 0);
    if (type >= 0 && type < kLabelTypeCount)
        TypeRadioGroup->setItemIndex(type);

    // 3.
    const bool visible = ini.readBool(kBackground, QStringLiteral("visible"), false);
    Image->setVisible(visible);
    if (visible) {
        // 4. The picture, through "Select Image" without its dialog.
        const QString image = ini.readString(kBackground, QStringLiteral("image"), QString());
        if (!image.isEmpty()) {
            // A label from another machine: its picture may lie beside it.
            const QString found = fileExists(image) ? image : findMovedPicture(image, path);
            if (!found.isEmpty()) {
                OpenPictureDialog.FileName = found;
                // A damaged picture costs the label its background, not its items.
                try {
                    SelectSpeedButtonClick(OpenSpeedButton);
                    PictureMoved = found != image;
                } catch (const AppError &e) {
                    mDialogs->error(errorReportText(e.message()));
                }
            } else {
                mDialogs->notice(QStringLiteral("Background image \"%1\" can't load.").arg(image));
            }
        }

        // 5. The stretch flag's number as the mode, clamped by the group.
        const int mode = ini.readInteger(kBackground, QStringLiteral("stretch"), StretchRadioGroup->itemIndex());
        StretchRadioGroup->setItemIndex(std::clamp(mode, -1, StretchRadioGroup->count() - 1));

        // 6. The zoom, its reference first so nothing is rescaled.
        const int zoom = ini.readInteger(kBackground, QStringLiteral("zoom"), ZoomTrackBar->position());
        if (zoom >= ZoomTrackBar->minimum() && zoom <= ZoomTrackBar->maximum()) {
            ZoomTrackBar->Tag = zoom;
            ZoomTrackBar->setPosition(zoom);
        }

        // 7. The box replaces what the steps before made.
        Image->move(ini.readInteger(kBackground, QStringLiteral("left"), Image->x()), Image->y());
        Image->move(Image->x(), ini.readInteger(kBackground, QStringLiteral("top"), Image->y()));
        Image->setBoxWidth(ini.readInteger(kBackground, QStringLiteral("width"), Image->width()));
        Image->setBoxHeight(ini.readInteger(kBackground, QStringLiteral("height"), Image->height()));

        // 8.-9.
        Image->setAutoSize(ini.readBool(kBackground, QStringLiteral("autosize"), Image->autoSize()));
        Image->setStretch(ini.readBool(kBackground, QStringLiteral("stretch"), Image->stretch()));
    }

    // 10.-11. The items into slots 1, 2, 3 … in file order. Only the sections
    // present are visited: a missing one would be skipped anyway, and a far
    // "count" then costs nothing.
    const int count = ini.readInteger(kTextLine, QStringLiteral("count"), 0);
    for (const int i : ini.numberedSections(kTextLine)) {
        if (i >= count || TextCheckListBox->count() >= ItemSlotCount)
            break;
        const QString s = itemSection(i);
        QString text = ini.readString(s, QStringLiteral("text"), QString());
        if (text.isEmpty())
            continue;
        if (text == kLineMark)
            text = LineText();

        TItemLabel *slot = ItemSlots[size_t(TextCheckListBox->count())];
        TextCheckListBox->append(text, slot);
        slot->show();
        slot->setAutoSize(ini.readBool(s, QStringLiteral("autosize"), slot->autoSize()));
        slot->setText(text);
        slot->move(ini.readInteger(s, QStringLiteral("left"), slot->x()), slot->y());
        slot->move(slot->x(), ini.readInteger(s, QStringLiteral("top"), slot->y()));
        slot->resize(slot->width(), ini.readInteger(s, QStringLiteral("height"), slot->height()));
        slot->resize(ini.readInteger(s, QStringLiteral("width"), slot->width()), slot->height());

        TFont font = slot->itemFont();
        font.color = ini.readInteger(s, QStringLiteral("fontcolor"), font.color);
        slot->setItemFont(font);
        const QString name = ini.readString(s, QStringLiteral("fontname"), font.name);
        if (!name.isEmpty())
            font.name = name;
        slot->setItemFont(font);
        font.size = ini.readInteger(s, QStringLiteral("fontsize"), font.size);
        slot->setItemFont(font);
        const std::pair<const char *, TFontStyle> styles[] = {
            {"fontbold", fsBold}, {"fontitalic", fsItalic}, {"fontunderline", fsUnderline},
            {"fontstrikeout", fsStrikeOut}};
        for (const auto &[key, style] : styles) {
            if (ini.readBool(s, QLatin1String(key), font.has(style))) {
                font.set(style, true);
                slot->setItemFont(font);
            }
        }
        slot->OnClick = [this](QObject *sender) { ItemClick(sender); };
    }

    // 12. The store is released with the reader.
}

} // namespace sleevo
