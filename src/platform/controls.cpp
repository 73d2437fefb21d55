#include "platform/controls.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>

namespace sleevo {

// ---- TPanel

TPanel::TPanel(QWidget *parent) : TMouseEvents<QFrame>(parent)
{
    setBevel(Bevel::None);
}

void TPanel::setBevel(Bevel bevel)
{
    switch (bevel) {
    case Bevel::None:
        setFrameStyle(QFrame::NoFrame);
        break;
    case Bevel::Raised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    case Bevel::Lowered:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    }
    setLineWidth(1);
}

void TPanel::setColor(TColor color)
{
    if (color == mColor)
        return;
    mColor = color;
    update();
}

void TPanel::paintEvent(QPaintEvent *e)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), toQColor(mColor, palette()));
    }
    QFrame::paintEvent(e);
}

// ---- TRadioGroup

TRadioGroup::TRadioGroup(QWidget *parent) : QGroupBox(parent) {}

TRadioGroup::~TRadioGroup() = default;

void TRadioGroup::setItems(const QStringList &items)
{
    qDeleteAll(mButtons);
    mButtons.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        // Selection is kept by the group, so a click on the selected entry stays put.
        button->setAutoExclusive(false);
        connect(button, &QRadioButton::clicked, this, [this, i] { userClicked(i); });
        mButtons.append(button);
    }
    if (mIndex >= mButtons.size())
        mIndex = -1;
    showSelection();
    arrangeButtons();
}

QString TRadioGroup::item(int index) const
{
    return index >= 0 && index < mButtons.size() ? mButtons[index]->text() : QString();
}

void TRadioGroup::setColumns(int columns)
{
    mColumns = qMax(1, columns);
    arrangeButtons();
}

void TRadioGroup::setItemIndex(int index)
{
    if (index < -1 || index >= mButtons.size())
        index = -1;
    if (index == mIndex)
        return;
    mIndex = index;
    showSelection();
    if (index >= 0 && OnClick)
        dispatchEvent([this] { OnClick(this); });
}

void TRadioGroup::userClicked(int index)
{
    if (index == mIndex) {
        showSelection();
        return;
    }
    setItemIndex(index);
}

void TRadioGroup::showSelection()
{
    for (int i = 0; i < mButtons.size(); ++i)
        mButtons[i]->setChecked(i == mIndex);
}

void TRadioGroup::resizeEvent(QResizeEvent *e)
{
    QGroupBox::resizeEvent(e);
    arrangeButtons();
}

// The entries start below the caption, whose height follows the font.
void TRadioGroup::changeEvent(QEvent *e)
{
    QGroupBox::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        arrangeButtons();
}

// Entries fill the columns top to bottom, column after column, each in an equal
// share of the area below the caption.
void TRadioGroup::arrangeButtons()
{
    if (mButtons.isEmpty())
        return;
    const int textHeight = QFontMetrics(font()).height();
    const int perColumn = (mButtons.size() + mColumns - 1) / mColumns;
    const int buttonWidth = (width() - 10) / mColumns;
    const int area = height() - textHeight - 5;
    const int buttonHeight = qMax(1, area / perColumn);
    const int topMargin = textHeight + 1 + (area % perColumn) / 2;
    for (int i = 0; i < mButtons.size(); ++i) {
        const int column = i / perColumn;
        const int row = i % perColumn;
        mButtons[i]->setGeometry(column * buttonWidth + 8, row * buttonHeight + topMargin,
                                 buttonWidth, buttonHeight);
    }
}

// ---- TTrackBar

TTrackBar::TTrackBar(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setPageStep(1);
    connect(this, &QSlider::valueChanged, this, [this] {
        if (!mSettingFromCode)
            changed();
    });
}

void TTrackBar::setPosition(int position)
{
    position = qBound(minimum(), position, maximum());
    if (position == value())
        return;
    mSettingFromCode = true;
    setValue(position);
    mSettingFromCode = false;
    // Called directly, not from the signal, so an error in the handler ends the
    // command that moved the bar.
    changed();
}

void TTrackBar::changed()
{
    if (OnChange)
        dispatchEvent([this] { OnChange(this); });
}

// ---- TCheckListBox

namespace {
constexpr int kObjectRole = Qt::UserRole + 1;

// An entry that keeps its mark beside the item's data, however it is set (from
// code or by the user), so that reading every mark after each command costs no
// look-ups of the data.
class TCheckItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    void setData(int role, const QVariant &value) override
    {
        QListWidgetItem::setData(role, value);
        if (role == Qt::CheckStateRole)
            marked = checkState() == Qt::Checked;
    }
    bool marked = false;
};
} // namespace

TCheckListBox::TCheckListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
}

int TCheckListBox::append(const QString &text, QObject *object)
{
    auto *item = new TCheckItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(kObjectRole, QVariant::fromValue(object));
    item->setSizeHint(QSize(0, mItemHeight));
    addItem(item);
    return count() - 1;
}

void TCheckListBox::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    const bool wasCurrent = index == currentRow();
    delete takeItem(index);
    if (wasCurrent)
        setItemIndex(-1);
}

QString TCheckListBox::text(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->text() : QString();
}

void TCheckListBox::setText(int index, const QString &text)
{
    if (QListWidgetItem *it = item(index))
        it->setText(text);
}

QObject *TCheckListBox::object(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->data(kObjectRole).value<QObject *>() : nullptr;
}

int TCheckListBox::indexOfObject(const QObject *object) const
{
    for (int i = 0; i < count(); ++i) {
        if (this->object(i) == object)
            return i;
    }
    return -1;
}

bool TCheckListBox::checked(int index) const
{
    const auto *it = static_cast<const TCheckItem *>(item(index));
    return it && it->marked;
}

std::vector<int> TCheckListBox::checkedEntries() const
{
    std::vector<int> entries;
    for (int i = 0; i < count(); ++i) {
        if (checked(i))
            entries.push_back(i);
    }
    return entries;
}

void TCheckListBox::setChecked(int index, bool checked)
{
    if (QListWidgetItem *it = item(index))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TCheckListBox::setItemIndex(int index)
{
    if (index < 0 || index >= count()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void TCheckListBox::mousePressEvent(QMouseEvent *e)
{
    mPressed = e->button() == Qt::LeftButton;
    QListWidget::mousePressEvent(e);
    // The item view leaves a press on the check box to the box alone; here a press
    // anywhere on an entry makes it current.
    const int row = indexAt(e->position().toPoint()).row();
    if (mPressed && row >= 0 && row != currentRow())
        setItemIndex(row);
}

void TCheckListBox::mouseReleaseEvent(QMouseEvent *e)
{
    QListWidget::mouseReleaseEvent(e);
    const bool click = mPressed && e->button() == Qt::LeftButton;
    mPressed = false;
    if (click)
        this->click();
}

void TCheckListBox::keyPressEvent(QKeyEvent *e)
{
    const int before = currentRow();
    QListWidget::keyPressEvent(e);
    if (currentRow() != before)
        click();
}

void TCheckListBox::focusInEvent(QFocusEvent *e)
{
    // Skips the item view's habit of making the first entry current on focus: the
    // current entry changes only by the user's choice or the program's.
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
}

void TCheckListBox::click()
{
    if (OnClick)
        dispatchEvent([this] { OnClick(this); });
}

// ---- TSpeedButton

TSpeedButton::TSpeedButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        if (OnClick)
            dispatchEvent([this] { OnClick(this); });
    });
}

void TSpeedButton::setAccessLetterActive(bool active)
{
    if (!active)
        setShortcut(QKeySequence());
}

} // namespace sleevo
