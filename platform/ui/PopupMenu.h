// Popup menus: a menu of items opened at a screen position, each item with its own click
// handler.
#pragma once

#include <QAction>
#include <QMenu>

#include <functional>

class TPopupMenu;

// One item of a popup menu. Its name is the object name; its caption is the action's text.
class TMenuItem : public QAction {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TMenuItem(QObject* owner = nullptr);
    // Creates the item, names it and appends it to menu, which owns it.
    TMenuItem(TPopupMenu* menu, const QString& name, const QString& caption);

    QString Name() const { return objectName(); }
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

    // Runs OnClick, as choosing the item from the open menu does.
    void Click();

    std::function<void(QObject* sender)> OnClick;
};

class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget* parent = nullptr);

    // Appends an item; the menu becomes its owner when it had none.
    void Add(TMenuItem* item);
    int Count() const;
    TMenuItem* Items(int index) const;

    // Opens the menu with its top left corner at the screen position; returns at once.
    void Popup(const QPoint& screenPosition);
    void Popup(int x, int y) { Popup(QPoint(x, y)); }

private:
    QList<TMenuItem*> items() const;
};
