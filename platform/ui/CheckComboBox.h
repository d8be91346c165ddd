// The drop-down check list: a combo box whose list carries a check box per item. Items keep
// the order they were added in; a click on an item in the open list toggles its check box and
// leaves the list open. The closed control shows the checked names joined by commas.
#pragma once

#include "PopupMenu.h"

#include <QColor>
#include <QComboBox>
#include <QPointer>

#include <functional>

class QStandardItemModel;

class TbsSkinCheckComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QColor TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(QString SkinDataName READ SkinDataName WRITE SetSkinDataName)
    Q_PROPERTY(QString Text READ Text)

public:
    explicit TbsSkinCheckComboBox(QWidget* parent = nullptr);
    ~TbsSkinCheckComboBox() override;

    // The items: names as given (no trimming, no merging of duplicates), each unchecked when added.
    void AddItem(const QString& name);
    void Clear();
    int Count() const;
    QString Text(int index) const;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);

    // What the closed control shows: the checked names in item order, joined by ",".
    QString Text() const;

    QColor TextColor() const { return textColor_; }
    void SetTextColor(const QColor& color);
    QColor Color() const { return background_; }
    void SetColor(const QColor& color);
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int rows) { setMaxVisibleItems(rows); }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int pixels);
    // Kept for the layout descriptions; drawing uses the platform's style.
    QString SkinDataName() const { return skinDataName_; }
    void SetSkinDataName(const QString& name) { skinDataName_ = name; }

    // The menu a right click opens at the pointer; the control does not own it.
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }

    void showPopup() override;
    void hidePopup() override;

    std::function<void(QObject* sender)> OnChange;   // a check box changed
    std::function<void(QObject* sender)> OnDropDown; // the list opens
    std::function<void(QObject* sender)> OnCloseUp;  // the list closed

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkIndex(int index) const;
    void applyColors();
    void toggleAt(const QModelIndex& index);

    QStandardItemModel* items_;
    QPointer<TPopupMenu> popupMenu_;
    QColor textColor_;
    QColor background_ = Qt::white;
    int itemHeight_ = 20;
    QString skinDataName_;
};
