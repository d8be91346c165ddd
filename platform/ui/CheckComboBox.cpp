#include "CheckComboBox.h"

#include "PopupMenu.h"
#include "core/Exception.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

// Draws the list's items with their check boxes at the control's item height. (The menu-like
// delegate some styles give combo boxes would not show the check boxes.)
class CheckItemDelegate : public QStyledItemDelegate {
public:
    explicit CheckItemDelegate(TbsSkinCheckComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(combo_->ItemHeight());
        return size;
    }

private:
    const TbsSkinCheckComboBox* combo_;
};

// Drops the list straight below the control with at most DropDownCount rows, as a drop-down
// list does, instead of the menu-like pop-up of some styles (which ignores the row count).
class DropDownListStyle : public QProxyStyle {
public:
    // Over a fresh instance of the application's style.
    DropDownListStyle() : QProxyStyle(QApplication::style()->name()) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One style for every check list, living as long as the application: the list's pop-up still
// asks the style while the control's children are taken down.
QStyle* dropDownListStyle() {
    static QPointer<DropDownListStyle> style;
    if (!style) {
        style = new DropDownListStyle;
        style->setParent(QApplication::instance());
    }
    return style;
}

} // namespace

TbsSkinCheckComboBox::TbsSkinCheckComboBox(QWidget* parent)
    : QComboBox(parent), items_(new QStandardItemModel(this)),
      textColor_(palette().color(QPalette::WindowText)) {
    setStyle(dropDownListStyle());
    setModel(items_);
    setItemDelegate(new CheckItemDelegate(this));
    setMaxVisibleItems(8);
    setFocusPolicy(Qt::StrongFocus);
    // The list's own mouse handling would pick an item and close; clicks toggle instead.
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
    connect(items_, &QStandardItemModel::itemChanged, this, [this] {
        update();
        if (OnChange)
            OnChange(this);
    });
    applyColors();
}

TbsSkinCheckComboBox::~TbsSkinCheckComboBox() {
    view()->viewport()->removeEventFilter(this);
    view()->removeEventFilter(this);
}

void TbsSkinCheckComboBox::AddItem(const QString& name) {
    auto* item = new QStandardItem(name);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    items_->appendRow(item); // the model owns the item
    update();
}

void TbsSkinCheckComboBox::Clear() {
    items_->clear();
    update();
}

int TbsSkinCheckComboBox::Count() const {
    return items_->rowCount();
}

void TbsSkinCheckComboBox::checkIndex(int index) const {
    if (index < 0 || index >= Count())
        throw EInvalidOperation(QStringLiteral("Check list item index %1 out of range: %2 holds %3 items")
                                    .arg(index)
                                    .arg(objectName())
                                    .arg(Count())
                                    .toStdString());
}

QString TbsSkinCheckComboBox::Text(int index) const {
    checkIndex(index);
    return items_->item(index)->text();
}

bool TbsSkinCheckComboBox::Checked(int index) const {
    checkIndex(index);
    return items_->item(index)->checkState() == Qt::Checked;
}

void TbsSkinCheckComboBox::SetChecked(int index, bool checked) {
    checkIndex(index);
    QStandardItem* item = items_->item(index);
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    if (item->checkState() != state)
        item->setCheckState(state); // itemChanged repaints and reports the change
}

QString TbsSkinCheckComboBox::Text() const {
    QStringList names;
    for (int row = 0; row < Count(); ++row)
        if (items_->item(row)->checkState() == Qt::Checked)
            names.append(items_->item(row)->text());
    return names.join(QLatin1Char(','));
}

void TbsSkinCheckComboBox::SetTextColor(const QColor& color) {
    textColor_ = color;
    applyColors();
}

void TbsSkinCheckComboBox::SetColor(const QColor& color) {
    background_ = color;
    applyColors();
}

void TbsSkinCheckComboBox::SetItemHeight(int pixels) {
    itemHeight_ = pixels;
    view()->doItemsLayout();
}

void TbsSkinCheckComboBox::applyColors() {
    QPalette colors = palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        colors.setColor(role, textColor_);
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        colors.setColor(role, background_);
    setPalette(colors);
    view()->setPalette(colors);
}

void TbsSkinCheckComboBox::showPopup() {
    if (OnDropDown)
        OnDropDown(this);
    QComboBox::showPopup();
}

void TbsSkinCheckComboBox::hidePopup() {
    const bool wasOpen = view()->isVisible();
    QComboBox::hidePopup();
    if (wasOpen && OnCloseUp)
        OnCloseUp(this);
}

void TbsSkinCheckComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = Text();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void TbsSkinCheckComboBox::contextMenuEvent(QContextMenuEvent* event) {
    if (!popupMenu_) {
        QComboBox::contextMenuEvent(event);
        return;
    }
    popupMenu_->Popup(event->globalPos());
    event->accept();
}

void TbsSkinCheckComboBox::toggleAt(const QModelIndex& index) {
    if (QStandardItem* item = items_->itemFromIndex(index))
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool TbsSkinCheckComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = view()->indexAt(mouse->position().toPoint());
            if (!index.isValid())
                break;
            if (mouse->button() == Qt::LeftButton)
                toggleAt(index);
            return true; // the list stays open
        }
        case QEvent::MouseButtonDblClick:
            // The second click of a double click toggles again on its release.
            return view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid();
        default:
            break;
        }
    } else if (watched == view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Select) {
            toggleAt(view()->currentIndex());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
