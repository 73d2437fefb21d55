#include "platform/captions.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QRadioButton>
#include <QRawFont>
#include <QSaveFile>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace sleevo {

namespace {

// Where the style draws the entry's text: beside its indicator.
int radioRoom(const QRadioButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
}

// Inside the button's frame, right of the picture when it has one.
int toolButtonRoom(const QToolButton *button)
{
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    int room = button->width() - 2 * frame;
    if (!button->icon().isNull() && button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
        room -= button->icon().actualSize(button->iconSize()).width() + 4;
    return room;
}

// From where the style starts the title to the box's right edge, less the frame's line.
int groupTitleRoom(const QGroupBox *group)
{
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, group);
    const int padding = title.width() - captionWidth(group->font(), group->title());
    return group->width() - 1 - title.left() - padding;
}

} // namespace

int captionWidth(const QFont &font, const QString &text)
{
    return QFontMetrics(font).size(Qt::TextShowMnemonic, text).width();
}

QList<Caption> captionsOf(const QWidget *root)
{
    QList<Caption> captions;
    const auto add = [&](const QWidget *control, const QString &text, int room) {
        if (!text.isEmpty())
            captions.append({control, text, room});
    };
    for (const QWidget *w : root->findChildren<const QWidget *>()) {
        if (const auto *radio = qobject_cast<const QRadioButton *>(w))
            add(w, radio->text(), radioRoom(radio));
        else if (const auto *tool = qobject_cast<const QToolButton *>(w))
            add(w, tool->text(), toolButtonRoom(tool));
        else if (const auto *group = qobject_cast<const QGroupBox *>(w))
            add(w, group->title(), groupTitleRoom(group));
        else if (const auto *label = qobject_cast<const QLabel *>(w))
            add(w, label->text(), label->contentsRect().width() - 2 * label->margin());
    }
    return captions;
}

int fittingPixelSize(QFont font, int designed, int smallest, const QList<Caption> &captions)
{
    if (designed <= smallest)
        return smallest;
    // Each caption measured once at the designed size; where one is too wide,
    // the widths scale with the size near enough to say where the fit is, and
    // only the sizes beside that are measured, the tightest captions first so
    // that a size that fails stops at once.
    font.setPixelSize(designed);
    struct Measured {
        const Caption *caption;
        double share; // of its room, at the designed size
    };
    std::vector<Measured> measured;
    measured.reserve(size_t(captions.size()));
    double widest = 0;
    for (const Caption &c : captions) {
        const double share = double(captionWidth(font, c.text)) / std::max(c.room, 1);
        measured.push_back({&c, share});
        widest = std::max(widest, share);
    }
    if (widest <= 1)
        return designed;
    std::sort(measured.begin(), measured.end(),
              [](const Measured &a, const Measured &b) { return a.share > b.share; });
    const auto fits = [&](int size) {
        font.setPixelSize(size);
        return std::all_of(measured.begin(), measured.end(), [&](const Measured &m) {
            return captionWidth(font, m.caption->text) <= m.caption->room;
        });
    };
    int size = std::clamp(int(designed / widest), smallest, designed - 1);
    if (fits(size)) {
        while (size + 1 < designed && fits(size + 1))
            ++size;
        return size;
    }
    while (size > smallest && !fits(--size)) {
    }
    return size;
}

QByteArray captionFitKey(const QWidget *root, const QFont &font, int smallest)
{
    QByteArray signature;
    QDataStream out(&signature, QIODevice::WriteOnly);
    const QFontInfo face(font);
    // The header table carries the face's revision and checksum: a new version
    // of a font under the same name is a new key.
    out << 1 << face.family() << face.styleName() << font.pixelSize() << smallest
        << QRawFont::fromFont(font).fontTable("head") << root->style()->name();
    for (const QWidget *w : root->findChildren<const QWidget *>()) {
        QString text;
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            text = button->text();
        else if (const auto *group = qobject_cast<const QGroupBox *>(w))
            text = group->title();
        else if (const auto *label = qobject_cast<const QLabel *>(w))
            text = label->text();
        if (text.isEmpty())
            continue;
        out << QByteArray(w->metaObject()->className()) << text << w->size() << w->font()
            << w->contentsMargins().left() << w->contentsMargins().right();
        if (const auto *tool = qobject_cast<const QToolButton *>(w))
            out << tool->icon().isNull() << tool->iconSize() << int(tool->toolButtonStyle());
    }
    return QCryptographicHash::hash(signature, QCryptographicHash::Sha256).toHex();
}

int keptCaptionFit(const QString &file, const QByteArray &key)
{
    // A pipe or a device in its place would hold up the start.
    QFile kept(file);
    if (!QFileInfo(file).isFile() || !kept.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = kept.read(256).trimmed().split(' ');
    bool ok = false;
    const int size = fields.size() == 2 && fields[0] == key ? fields[1].toInt(&ok) : -1;
    return ok && size > 0 ? size : -1;
}

void keepCaptionFit(const QString &file, const QByteArray &key, int size)
{
    // Only a saving of time: a folder that cannot be written costs a measure
    // on the next start and nothing else.
    QDir().mkpath(QFileInfo(file).path());
    QSaveFile kept(file);
    if (kept.open(QIODevice::WriteOnly)) {
        kept.write(key + ' ' + QByteArray::number(size) + '\n');
        kept.commit();
    }
}

QString shortcutToolTip(const QString &caption, const QKeySequence &keys)
{
    // The access mark goes; a doubled one is the character itself.
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && ++i == caption.size())
            break;
        text += caption[i];
    }
    return QStringLiteral("%1 (%2)").arg(text, keys.toString(QKeySequence::NativeText));
}

} // namespace sleevo
