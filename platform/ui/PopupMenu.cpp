#include "PopupMenu.h"

#include "core/Exception.h"

TMenuItem::TMenuItem(QObject* owner) : QAction(owner) {
    connect(this, &QAction::triggered, this, [this] { Click(); });
}

TMenuItem::TMenuItem(TPopupMenu* menu, const QString& name, const QString& caption) : TMenuItem(menu) {
    setObjectName(name);
    setText(caption);
    if (menu)
        menu->Add(this);
}

void TMenuItem::Click() {
    if (OnClick)
        OnClick(this);
}

TPopupMenu::TPopupMenu(QWidget* parent) : QMenu(parent) {}

void TPopupMenu::Add(TMenuItem* item) {
    if (!item->parent())
        item->setParent(this);
    addAction(item);
}

QList<TMenuItem*> TPopupMenu::items() const {
    QList<TMenuItem*> result;
    for (QAction* action : actions())
        if (auto* item = qobject_cast<TMenuItem*>(action))
            result.append(item);
    return result;
}

int TPopupMenu::Count() const {
    return static_cast<int>(items().size());
}

TMenuItem* TPopupMenu::Items(int index) const {
    const QList<TMenuItem*> all = items();
    if (index < 0 || index >= all.size())
        throw EInvalidOperation(QStringLiteral("Menu item index %1 out of range: menu %2 has %3 items")
                                    .arg(index)
                                    .arg(objectName())
                                    .arg(all.size())
                                    .toStdString());
    return all.at(index);
}

void TPopupMenu::Popup(const QPoint& screenPosition) {
    popup(screenPosition);
}
